/*
 * Tests the H.264 helpers. They read an MP4 decoder configuration record, turn an encoder's
 * start-code access unit into a length-prefixed sample without its parameter sets, and tell
 * whether a sample begins a sequence.
 */
#include "host/media/h264_samples.h"

#include <gtest/gtest.h>

namespace host::h264 {
namespace {

// NAL units by their first byte: 0x67 SPS, 0x68 PPS, 0x06 SEI, 0x65 IDR slice, 0x41 slice.
const Bytes kSps{0x67, 0x64, 0x00, 0x0d};
const Bytes kPps{0x68, 0xef, 0x02};
const Bytes kSei{0x06, 0x05, 0x01};
const Bytes kIdr{0x65, 0x88, 0x00, 0x00, 0x03, 0x01};  // 00 00 03: an escaped zero run
const Bytes kSlice{0x41, 0x9a};

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(H264Samples, ReadsTheMp4DecoderConfigurationAndRefusesWhatIsNone) {
  // A record holding one SPS and one PPS, with the expected length size of 4 bytes.
  const Bytes record = joined({{1, 0x64, 0x00, 0x0d, 0xff, 0xe1, 0x00, 0x04}, kSps, {0x01, 0x00, 0x03}, kPps});
  const auto configuration = readDecoderConfiguration(record);
  ASSERT_TRUE(configuration);
  EXPECT_EQ(configuration->nalLengthSize, 4);
  EXPECT_EQ(configuration->parameterSets, (ParameterSets{{kSps}, {kPps}}));

  const Bytes annexB = joined({{0, 0, 0, 1}, kSps});
  // Differs from record only in its fifth byte, and is refused because its lengths are three bytes
  // wide.
  const Bytes threeByteLengths = joined({{1, 0x64, 0x00, 0x0d, 0xfe, 0xe1, 0x00, 0x04}, kSps, {0x01, 0x00, 0x03}, kPps});
  const Bytes truncated(record.begin(), record.end() - 1);
  // The first 12 bytes are the 8 header bytes plus the 4 of kSps, so the picture sets are gone.
  const Bytes withoutPictureSets(record.begin(), record.begin() + 12);
  for (const Bytes& none : {annexB, threeByteLengths, truncated, withoutPictureSets, Bytes{}}) {
    EXPECT_FALSE(readDecoderConfiguration(none)) << testing::PrintToString(none);
  }
}

TEST(H264Samples, AnEncodersAccessUnitBecomesASampleWithoutItsParameterSets) {
  // Start codes of four and three bytes, and a zero byte trailing a unit before the next.
  const Bytes unit = joined({{0, 0, 0, 1}, kSps, {0, 0, 1}, kPps, {0, 0, 0, 1}, kSei, {0}, {0, 0, 1}, kIdr});
  EXPECT_EQ(parameterSetsOf(unit), (ParameterSets{{kSps}, {kPps}}));
  // The SPS and PPS are dropped. The SEI gets a length of 3, so the stray zero byte after it is
  // not counted, and the IDR gets 6.
  EXPECT_EQ(sampleOf(unit, 4), joined({{0, 0, 0, 3}, kSei, {0, 0, 0, 6}, kIdr}));
  // The same sample written with 2-byte lengths.
  EXPECT_EQ(sampleOf(unit, 2), joined({{0, 3}, kSei, {0, 6}, kIdr}));
  // A 1-byte length can hold at most 255, but this slice is 2 + 300 = 302 bytes.
  EXPECT_THROW(sampleOf(joined({{0, 0, 1}, kSlice, Bytes(300, 0xaa)}), 1), std::length_error);
}

TEST(H264Samples, OnlyASampleWhoseFirstSliceIsAnIdrPictureBeginsASequence) {
  struct Case {
    const char* what;
    Bytes sample;
    bool begins;
  };
  const Case cases[] = {
      {"an IDR picture after its SEI", joined({{0, 0, 0, 3}, kSei, {0, 0, 0, 6}, kIdr}), true},
      {"a picture that refers to others", joined({{0, 0, 0, 3}, kSei, {0, 0, 0, 2}, kSlice}), false},
      {"a length past the sample's end", joined({{0, 0, 0, 9}, kIdr}), false},
      {"no slice at all", joined({{0, 0, 0, 3}, kSei}), false},
  };
  // Each sample uses 4-byte lengths, like the output of sampleOf(unit, 4).
  for (const Case& c : cases) EXPECT_EQ(beginsSequence(c.sample, 4), c.begins) << c.what;
}

}  // namespace
}  // namespace host::h264
