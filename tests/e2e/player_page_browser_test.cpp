// The share page in a real browser: headless Chromium opens a copy of the page with a
// probe script that searches the transcript, changes the speed and clicks a chapter, then
// writes what it saw into the document, which --dump-dom prints.
#include <string>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/json.h"
#include "core/model/player_page.h"

namespace {

using testing::ElementsAre;

// The probe takes the place of the page's closing body tag, so it runs after the page's own
// scripts. It starts once the video has metadata, or at once if readyState is already at least 1.
// It then drives the search box, the speed menu and the second chapter button with the events a
// user would raise, and records the visible cues' data-t values, the playback state and the active
// cue. On a video error it records the error code instead. finish appends pre#probe with the JSON,
// which the test cuts out of the dumped DOM.
constexpr const char* kProbe = R"(<script>
(function(){
var v=document.getElementById('v'),out={};
function finish(){var p=document.createElement('pre');p.id='probe';p.textContent=JSON.stringify(out);document.body.appendChild(p);}
function shown(){return Array.prototype.filter.call(document.querySelectorAll('#cues .cue'),function(c){return c.style.display!=='none';}).map(function(c){return c.getAttribute('data-t');});}
function search(text){var q=document.getElementById('q');q.value=text;q.dispatchEvent(new Event('input',{bubbles:true}));return shown();}
function probe(){
out.needle=search('NEEDLE');out.label=search('0:06');out.cleared=search('');
var rate=document.getElementById('rate');rate.value='1.5';rate.dispatchEvent(new Event('change'));out.rate=v.playbackRate;
var chapter=document.querySelectorAll('.chapters button')[1];
chapter.click();
out.clickedAt=v.currentTime;out.seeking=v.seeking;out.playing=!v.paused;
v.dispatchEvent(new Event('timeupdate'));
var active=document.querySelectorAll('.cue.active');
out.active=Array.prototype.map.call(active,function(c){return c.getAttribute('data-t');});
finish();
}
v.addEventListener('error',function(){out.error=v.error&&v.error.code;finish();});
if(v.readyState>=1)probe();else v.addEventListener('loadedmetadata',probe,{once:true});
})();
</script>
</body>)";

// Runs a program to its end; fails the test when it does not end well.
QByteArray run(const QString& program, const QStringList& arguments) {
  // Unlike runProgram, a failure only marks the test failed and the output is still returned, so
  // the dumped DOM of a bad run can still be checked.
  QProcess process;
  process.start(program, arguments);
  const bool finished = process.waitForFinished(120000);
  EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit &&
              process.exitCode() == 0)
      << program.toStdString() << ": " << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput();
}

core::Sidecar takeWithChaptersAndTranscript() {
  core::Sidecar take;
  take.file = "video.mp4";
  take.durationMs = 10000;
  // One segment spanning the whole 10 s take, the length of the video generated below.
  take.segments = {{"seg_01", 0, 10000}};
  take.order = {"seg_01"};
  // The second chapter, at 3500 ms, is the one the probe clicks, so currentTime should read 3.5.
  take.chapters = {{0, "Intro"}, {3500, "The middle"}};
  // Two cues hold "needle" in different case, and only the cue at 6000 ms has the time label 0:06,
  // so each search picks a different set.
  take.cues = {{"seg_01", 500, 1500, "Hello there"},
               {"seg_01", 2000, 3000, "the needle is here"},
               {"seg_01", 4000, 5000, "Needle again"},
               {"seg_01", 6000, 7000, "nothing else"}};
  return take;
}

TEST(PlayerPageBrowserTest, SearchFiltersTheTranscriptAndAChapterSeeksTheVideo) {
  const QString chromium = QStandardPaths::findExecutable("chromium");
  const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
  ASSERT_FALSE(chromium.isEmpty()) << "chromium is installed by scripts/setup";
  ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg is installed by scripts/setup";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string share = folder.path().toStdString();

  // A 10-second 160x120 test pattern with a 440 Hz tone, encoded as H.264 and AAC under the name
  // that take.file gives, next to the page.
  run(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=10",
               "-f", "lavfi", "-i", "sine=frequency=440:duration=10", "-c:v", "libx264",
               "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
               QString::fromStdString(share + "/video.mp4")});
  core::Sidecar take = takeWithChaptersAndTranscript();
  std::string page = core::PlayerPage::generate(take, core::Storyboard(take));
  // rfind finds the last closing body tag; kProbe ends with its own </body>, so the replaced page
  // is still closed.
  const auto bodyEnd = page.rfind("</body>");
  ASSERT_NE(bodyEnd, std::string::npos);
  page.replace(bodyEnd, std::string("</body>").size(), kProbe);
  base::writeFileAtomically(share + "/probe.html", page);

  // The virtual time budget lets the headless page advance up to 30 s of its own time before the
  // DOM is dumped, so loading and the probe can end. The autoplay policy lets the chapter click
  // start playback without a gesture, and the profile lives in the temporary folder.
  const std::string dom = run(chromium, {"--headless", "--no-sandbox", "--disable-gpu",
                                         "--no-first-run", "--mute-audio",
                                         "--autoplay-policy=no-user-gesture-required",
                                         "--user-data-dir=" + folder.filePath("profile"),
                                         "--virtual-time-budget=30000", "--dump-dom",
                                         "file://" + folder.filePath("probe.html")})
                              .toStdString();
  const auto start = dom.find("<pre id=\"probe\">");
  ASSERT_NE(start, std::string::npos) << "the probe never finished:\n" << dom;
  const auto from = start + std::string("<pre id=\"probe\">").size();
  // The JSON is the text between the probe's opening tag and the next </pre>.
  const base::Json seen = base::parseJson(dom.substr(from, dom.find("</pre>", from) - from));

  EXPECT_FALSE(seen.contains("error")) << seen.dump();
  // Search ignores case: "NEEDLE" leaves the cues at 2000 and 4000 ms.
  EXPECT_EQ(seen["needle"], base::Json({"2000", "4000"}));
  EXPECT_EQ(seen["label"], base::Json({"6000"})) << "the time label is searched too";
  EXPECT_EQ(seen["cleared"], base::Json({"500", "2000", "4000", "6000"}));
  EXPECT_EQ(seen["rate"], 1.5);
  // seeking and playing are read in the same turn as the click, so they show that the click
  // started a seek and playback.
  EXPECT_EQ(seen["clickedAt"], 3.5);
  EXPECT_EQ(seen["seeking"], true);
  EXPECT_EQ(seen["playing"], true);
  EXPECT_EQ(seen["active"], base::Json({"2000"})) << "the last cue that starts before 3.5 s";
}

}  // namespace
