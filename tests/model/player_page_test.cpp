/*
 * Tests PlayerPage's static escape, timeLabel and generate by checking the generated HTML through
 * exact fragments, substring counts and line positions. Each page test copies the take() fixture,
 * changes a few fields, and builds the Storyboard from that same sidecar before calling generate.
 * The two local helpers support these checks: one counts matches and the other splits the page
 * into lines.
 */
#include "core/model/player_page.h"

#include <cstddef>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using core::PlayerPage;
using testing::HasSubstr;
using testing::Not;

// The search resumes one character after each match, so overlapping matches all count: "aa" occurs
// twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The piece after the last '\n' is always pushed, so text ending in a line feed yields a final
// empty string: "a\nb\n" gives {"a", "b", ""}.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

// A cut of two segments played in reverse, with a cue in each and one in a deleted span.
core::Sidecar take() {
  core::Sidecar take;
  take.file = "Take.mp4";
  take.durationMs = 120000;
  // The order reverses the segments, so seg_02 (source 60000 to 120000 ms) starts the cut at 0 ms
  // and seg_01 follows at 60000 ms.
  take.segments = {{"seg_01", 0, 60000}, {"seg_02", 60000, 120000}};
  take.order = {"seg_02", "seg_01"};
  // The second cue's text holds every markup character, so the transcript tests also check
  // escaping in cues.
  take.cues = {{"seg_01", 1500, 3000, "first words"},
               {"seg_02", 65432, 70000, "Tom's <b>bold</b> & \"quoted\""}};
  return take;
}

TEST(PlayerPageTest, EscapesEveryMarkupCharacter) {
  // Each of & < > " ' is replaced. An already escaped "&lt;" has its & escaped again, so the
  // result is "&amp;lt;".
  EXPECT_EQ(PlayerPage::escape(R"(a&b <i>"x"</i> 'y' &lt;)"),
            "a&amp;b &lt;i&gt;&quot;x&quot;&lt;/i&gt; &#39;y&#39; &amp;lt;");
  // Characters other than the five markup ones, including non-ASCII text, pass through unchanged.
  EXPECT_EQ(PlayerPage::escape("plain — ünïcode"), "plain — ünïcode");
}

TEST(PlayerPageTest, TimeLabelsAreMinutesAndTwoDigitSeconds) {
  // Seconds are truncated, not rounded: 999 ms gives 0:00. Minutes are never folded into hours:
  // 3725000 ms is 3725 s, which gives 62:05.
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "0:00"}, {999, "0:00"}, {59999, "0:59"}, {65432, "1:05"}, {3725000, "62:05"}};
  for (const auto& [ms, label] : cases) EXPECT_EQ(PlayerPage::timeLabel(ms), label) << ms;
}

TEST(PlayerPageTest, PlacesChaptersAndTheCutsTranscriptInOutputOrder) {
  core::Sidecar sidecar = take();
  sidecar.aiTitle = "Demo";
  // This chapter lies past the take's 120000 ms length and is still listed, with its label and
  // data-t taken from the raw milliseconds.
  sidecar.chapters = {{0, "Intro"}, {3725000, "Q&A"}};
  const std::string page = PlayerPage::generate(sidecar, core::Storyboard(sidecar));

  EXPECT_THAT(page, HasSubstr("<title>Demo</title>"));
  EXPECT_THAT(page, HasSubstr("<h1>Demo</h1>"));
  EXPECT_THAT(page, HasSubstr("<ul><li><button data-t=\"0\"><span class=\"t\">0:00</span> "
                              "Intro</button></li><li><button data-t=\"3725000\"><span "
                              "class=\"t\">62:05</span> Q&amp;A</button></li></ul>"));
  // seg_02 plays first, so its cue starts at 5432 ms of the cut; seg_01's at 61500 ms.
  EXPECT_THAT(page, HasSubstr("<div id=\"cues\"><p class=\"cue\" data-t=\"5432\"><span "
                              "class=\"t\">0:05</span> Tom&#39;s &lt;b&gt;bold&lt;/b&gt; "
                              "&amp; &quot;quoted&quot;</p><p class=\"cue\" "
                              "data-t=\"61500\"><span class=\"t\">1:01</span> first "
                              "words</p></div>"));
}

TEST(PlayerPageTest, TitleIsEscapedInBothPlacesOrDefaults) {
  core::Sidecar sidecar = take();
  std::string page = PlayerPage::generate(sidecar, core::Storyboard(sidecar));
  // Without aiTitle, the title falls back to "Recording", which appears exactly once in <title>
  // and once in <h1>.
  EXPECT_EQ(occurrences(page, "<title>Recording</title>"), 1);
  EXPECT_EQ(occurrences(page, "<h1>Recording</h1>"), 1);

  sidecar.aiTitle = "Fish & <Chips> 'n' &lt;";
  page = PlayerPage::generate(sidecar, core::Storyboard(sidecar));
  const std::string escaped = "Fish &amp; &lt;Chips&gt; &#39;n&#39; &amp;lt;";
  EXPECT_EQ(occurrences(page, "<title>" + escaped + "</title>"), 1);
  EXPECT_EQ(occurrences(page, "<h1>" + escaped + "</h1>"), 1);
  // The raw angle brackets must appear nowhere on the page, so they were escaped in both places.
  EXPECT_THAT(page, Not(HasSubstr("<Chips>")));
}

TEST(PlayerPageTest, EmptyTakeStillGivesACompletePage) {
  core::Sidecar sidecar = take();
  // With an empty order no segment is played, so no cue is placed. The fixture sets no chapters,
  // so both lists come out empty.
  sidecar.order.clear();
  const std::string page = PlayerPage::generate(sidecar, core::Storyboard(sidecar));
  EXPECT_THAT(page, HasSubstr("<h2>Chapters</h2><ul></ul></nav>"));
  EXPECT_THAT(page, HasSubstr("<div id=\"cues\"></div></section>"));
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"));
  // The page ends with the closing tag itself and no final line feed.
  EXPECT_TRUE(page.ends_with("</script>\n</body>\n</html>")) << "no final line feed";
}

TEST(PlayerPageTest, LayoutKeepsTheStyleSheetAndTheEmptyLineBeforeTheVideo) {
  core::Sidecar sidecar = take();
  const std::vector<std::string> lines =
      linesOf(PlayerPage::generate(sidecar, core::Storyboard(sidecar)));
  std::size_t style = 0;
  std::size_t styleEnd = 0;
  std::size_t video = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == "<style>") style = i;
    if (lines[i] == "</style>") styleEnd = i;
    if (lines[i].starts_with("<video ")) video = i;
  }
  // The rules between <style> and </style> must take up exactly fourteen lines.
  EXPECT_EQ(styleEnd - style - 1, 14u) << "rules on fourteen lines";
  EXPECT_EQ(lines[style + 1],
            ":root{--bg:#f7f6f3;--ink:#221e1b;--muted:#6e655d;--accent:#c13a2a;--card:#fff}");
  EXPECT_EQ(lines[style + 14], "footer abbr{text-decoration:none}");
  // This guards the indexing of video - 2 below, which would otherwise underflow.
  ASSERT_GT(video, 2u);
  EXPECT_EQ(lines[video - 1], "");
  EXPECT_EQ(lines[video - 2], "<h1>Recording</h1>");
  EXPECT_EQ(lines[video], R"(<video id="v" src="video.mp4" controls preload="metadata"></video>)");
}

TEST(PlayerPageTest, RefersOnlyToTheVideoBesideItAndNeverBuildsMarkupFromData) {
  core::Sidecar sidecar = take();
  sidecar.chapters = {{0, "Intro"}};
  std::string page = PlayerPage::generate(sidecar, core::Storyboard(sidecar));
  // "video.mp4" appears twice: once as the video's src and once in the download link's href.
  EXPECT_EQ(occurrences(page, "video.mp4"), 2);
  EXPECT_EQ(occurrences(page, "src="), 1) << "only the video's source";
  EXPECT_EQ(occurrences(page, "href="), 1) << "only the download link";
  // Excluding "//" rules out both protocol-relative URLs and JavaScript line comments anywhere on
  // the page.
  for (const char* sink : {"innerHTML", "outerHTML", "insertAdjacentHTML", "document.write",
                           "eval(", "fetch(", "XMLHttpRequest", "http:", "https:", "//"}) {
    EXPECT_THAT(page, Not(HasSubstr(sink))) << sink;
  }

  // These chapter and title texts try to close their element and inject markup. After escaping,
  // only the page's own <script> and </title> tags may remain.
  sidecar.chapters = {{0, "</button><script>alert(1)</script>"}};
  sidecar.aiTitle = "</title><img src=x onerror=alert(1)>";
  page = PlayerPage::generate(sidecar, core::Storyboard(sidecar));
  EXPECT_EQ(occurrences(page, "<script"), 1);
  EXPECT_EQ(occurrences(page, "</title>"), 1);
  EXPECT_EQ(occurrences(page, "<img"), 0);
}

}  // namespace
