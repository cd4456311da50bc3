// A cut whose picture was copied from each span's first keyframe on plays where exports
// are watched: in a browser (the share page's player) and in the editor's own player,
// across every join of encoded and copied frames.
#include <memory>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/json.h"
#include "host/media/exporter.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "tests/host/bridge/player_harness.h"
#include "tests/host/media/media_fixtures.h"
#include "tests/host/media/recorded_take.h"

namespace host::testing {
namespace {

using media_fixtures::Rgb;
using media_fixtures::ScratchFolder;

const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};

// Where the cut below shows what: encoded heads and copied frames.
struct Moment {
  const char* what;
  double seconds;
  Rgb colour;
};
const Moment kMoments[] = {
    {"the red span's encoded head", 0.5, kRed},
    {"its copied frames", 1.8, kRed},
    {"the blue span's encoded head", 2.5, kBlue},
    {"its copied frames", 3.5, kBlue},
};

class ExportedCutPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto recorded = [&](const std::string& name, const std::string& colour) {
      const auto source = media_fixtures::makeClip(folder_ / (name + "-source.mp4"),
                                                   {.seconds = 4, .color = colour, .keyframeEvery = 300});
      return media_fixtures::recordLike(source, folder_ / (name + ".mp4"));
    };
    const auto take = recorded("take", "red");
    const auto bin = recorded("bin", "blue");
    // Frames 15-74 of the take and 30-89 of the bin, each with a keyframe at 60.
    testing_support::LogCapture log;
    Exporter::exportCut(take, {{std::nullopt, 510, 2510}, {bin, 1010, 3010}}, cut_, std::nullopt);
    ASSERT_TRUE(log.contains("export: picture copied")) << ::testing::PrintToString(log.lines());
    ASSERT_EQ(media_fixtures::decodeErrors(cut_), "");
  }

  ScratchFolder folder_;
  const std::filesystem::path cut_ = folder_ / "cut.mp4";
};

// Headless Chromium opens the cut in one video element for each moment (a media
// fragment starts it there) and, once every one shows the frame it was sought to, reads
// the middle pixel of each through a canvas; the page logs what it saw to the console,
// which --enable-logging prints. The page's load event may come before a seek has ended.
TEST_F(ExportedCutPlayback, ABrowserShowsEverySpansPicture) {
  const QString chromium = QStandardPaths::findExecutable("chromium");
  ASSERT_FALSE(chromium.isEmpty()) << "chromium is installed by scripts/setup";
  std::string videos;
  for (const Moment& moment : kMoments) {
    videos += "<video src=\"cut.mp4#t=" + std::to_string(moment.seconds) + "\" muted preload=\"auto\"></video>\n";
  }
  base::writeFileAtomically(folder_ / "probe.html", "<!doctype html><html><body>\n" + videos + R"(<canvas id="c" width="32" height="24"></canvas>
<script>
function shown(v){return new Promise(function(done){
  function check(){if(v.error||(v.readyState>=2&&!v.seeking))done();}
  ['loadeddata','seeked','error'].forEach(function(e){v.addEventListener(e,check);});check();});}
var videos=[].slice.call(document.querySelectorAll('video'));
// A frame sought to reaches the element's picture a moment after the seek ends.
function twoFramesLater(){return new Promise(function(done){
  requestAnimationFrame(function(){requestAnimationFrame(done);});});}
Promise.all(videos.map(shown)).then(twoFramesLater).then(function(){
  var c=document.getElementById('c').getContext('2d'),out={colours:[],errors:[]};
  videos.forEach(function(v){
    if(v.error)out.errors.push(v.error.code);
    c.drawImage(v,0,0,32,24);var d=c.getImageData(16,12,1,1).data;out.colours.push([d[0],d[1],d[2]]);
    out.duration=v.duration;
  });
  console.log('probe:'+JSON.stringify(out)+':end');
});
</script></body></html>)");
  QProcess browser;
  browser.setProcessChannelMode(QProcess::MergedChannels);
  // Files of one folder count as one origin, so the canvas may read the video's pixels.
  browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--mute-audio",
                           "--allow-file-access-from-files", "--enable-logging=stderr", "--v=0",
                           "--user-data-dir=" + QString::fromStdString((folder_ / "profile").string()),
                           QString::fromStdString("file://" + (folder_ / "probe.html").string())});
  std::string log;
  std::size_t from = std::string::npos;
  std::size_t to = std::string::npos;
  while (to == std::string::npos && browser.waitForReadyRead(120000)) {
    log += browser.readAll().toStdString();
    from = log.find("probe:");
    if (from != std::string::npos) to = log.find(":end", from);
  }
  browser.kill();
  browser.waitForFinished();
  ASSERT_NE(to, std::string::npos) << "the probe never finished:\n" << log;
  from += std::string("probe:").size();
  const base::Json seen = base::parseJson(log.substr(from, to - from));

  EXPECT_TRUE(seen["errors"].empty()) << seen.dump();
  EXPECT_NEAR(seen["duration"].get<double>(), 4.0, 0.05);
  ASSERT_EQ(seen["colours"].size(), std::size(kMoments)) << seen.dump();
  for (std::size_t m = 0; m < std::size(kMoments); ++m) {
    const base::Json& colour = seen["colours"][m];
    EXPECT_TRUE(media_fixtures::near({colour[0], colour[1], colour[2]}, kMoments[m].colour))
        << kMoments[m].what << ": " << colour.dump();
  }
}

// The editor's player shows each moment when sought to, and plays the cut to its end.
TEST_F(ExportedCutPlayback, TheEditorsPlayerShowsEverySpansPictureAndPlaysToTheEnd) {
  PlayerHarness player;
  std::unique_ptr<QWidget> view(player.bridge().viewFactory()(nullptr));
  view->resize(160, 120);
  view->show();
  ASSERT_TRUE(player.load(cut_, {span(0, 4000)}).code.empty());
  for (const Moment& moment : kMoments) {
    player.call("seek", engine::ValueMap{{"ms", static_cast<std::int64_t>(moment.seconds * 1000)}});
    const auto shows = [&] {
      const QColor seen = view->grab().toImage().pixelColor(80, 60);
      return media_fixtures::near({seen.red(), seen.green(), seen.blue()}, moment.colour);
    };
    EXPECT_TRUE(testing_support::processEventsUntil(shows)) << moment.what;
  }
  player.call("seek", engine::ValueMap{{"ms", 3300}});
  player.call("play");
  EXPECT_TRUE(player.waitForEnded());
}

}  // namespace
}  // namespace host::testing
