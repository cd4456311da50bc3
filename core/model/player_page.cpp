/*
 * Builds one self-contained HTML page for a take. The fixed head, style, video player, footer and
 * script are raw string constants, and generate() splices between them an escaped title, a chapter
 * list and a transcript built from the storyboard's cues. Every chapter and cue carries its time
 * in milliseconds in a data-t attribute, which the page's script reads to seek the video. escape()
 * and timeLabel() shape all the text the page shows.
 */
#include "core/model/player_page.h"

#include <string_view>

#include "base/numbers.h"

namespace core {

namespace {

constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
)";

// Colours are custom properties, redefined under a dark colour scheme. This constant also closes
// the head and opens the body, so it must follow the title line.
constexpr std::string_view kStyle = R"(<style>
:root{--bg:#f7f6f3;--ink:#221e1b;--muted:#6e655d;--accent:#c13a2a;--card:#fff}
@media (prefers-color-scheme:dark){:root{--bg:#15181b;--ink:#efeae4;--muted:#a69c92;--card:#20242a}}
*{box-sizing:border-box;margin:0}body{background:var(--bg);color:var(--ink);font:16px/1.6 system-ui,sans-serif;padding:1.5rem;max-width:960px;margin:0 auto}
h1{font-size:1.3rem;margin-bottom:.25rem}.sender{color:var(--muted);font-size:.9rem}
video{width:100%;border-radius:8px;background:#000;margin:1rem 0}
.row{display:flex;gap:1.5rem;flex-wrap:wrap}.chapters{flex:1;min-width:200px}.transcript{flex:2;min-width:280px;max-height:50vh;overflow-y:auto}
.chapters ul{list-style:none}.chapters button{background:none;border:none;color:var(--ink);cursor:pointer;padding:.35rem .5rem;text-align:left;width:100%;border-radius:6px;font:inherit}
.chapters button:hover{background:var(--card)}
.cue{padding:.2rem .4rem;border-radius:4px;cursor:pointer}.cue:hover{background:var(--card)}.cue.active{background:var(--card)}
.t{color:var(--accent);font-variant-numeric:tabular-nums;font-size:.85rem;margin-right:.4rem}
.search{width:100%;padding:.5rem;border:1px solid var(--muted);border-radius:6px;background:var(--card);color:var(--ink);margin-bottom:.5rem;font:inherit}
.controls{display:flex;gap:.75rem;align-items:center;color:var(--muted);font-size:.9rem}
.dl{color:var(--accent)}footer{margin-top:2rem;color:var(--muted);font-size:.8rem}
footer abbr{text-decoration:none}
</style>
</head>
<body>
)";

// The video is loaded from video.mp4 beside the page, by relative path, both for playback and for
// the download link.
constexpr std::string_view kPlayer = R"(
<video id="v" src="video.mp4" controls preload="metadata"></video>
<div class="controls">
  <label>Speed <select id="rate"><option>0.75</option><option selected>1</option><option>1.25</option><option>1.5</option><option>2</option></select></label>
  <a class="dl" href="video.mp4" download>Download</a>
</div>
)";

// The script runs as soon as it is parsed, so it must come after the video, speed select, search
// box and cues that it looks up. Clicking a chapter or cue seeks to data-t / 1000 seconds. The
// highlight marks the last cue whose start is at or before the playhead, which assumes that cues
// appear in ascending time. Space toggles playback and the arrows step 5 s, except while typing in
// an input or select.
constexpr std::string_view kFooterAndScript = R"(
<footer>Recorded with Brevanta — videos you own. <abbr title="This page makes no network requests and contains no tracking.">No tracking.</abbr></footer>
<script>
(function(){
var v=document.getElementById('v');
var cues=Array.prototype.slice.call(document.querySelectorAll('#cues .cue'));
function at(el){return parseInt(el.getAttribute('data-t'),10);}
function play(){var p=v.play();if(p&&p.catch)p.catch(function(){});}
document.getElementById('rate').addEventListener('change',function(e){v.playbackRate=Number(e.target.value);});
Array.prototype.forEach.call(document.querySelectorAll('.chapters button,#cues .cue'),function(el){
el.addEventListener('click',function(){v.currentTime=at(el)/1000;play();});
});
document.getElementById('q').addEventListener('input',function(e){
var q=e.target.value.toLowerCase();
cues.forEach(function(c){c.style.display=c.textContent.toLowerCase().indexOf(q)>=0?'':'none';});
});
v.addEventListener('timeupdate',function(){
var ms=v.currentTime*1000,last=null;
cues.forEach(function(c){c.classList.remove('active');if(at(c)<=ms)last=c;});
if(last)last.classList.add('active');
});
document.addEventListener('keydown',function(e){
var tag=e.target&&e.target.tagName;
if(tag==='INPUT'||tag==='SELECT')return;
if(e.code==='Space'||e.key===' '){e.preventDefault();if(v.paused)play();else v.pause();}
else if(e.key==='ArrowRight'){v.currentTime+=5;}
else if(e.key==='ArrowLeft'){v.currentTime=Math.max(0,v.currentTime-5);}
});
})();
</script>
</body>
</html>)";

// One chapter or cue: the time label and the escaped text after one space.
std::string labelled(std::int64_t ms, std::string_view text) {
  return "<span class=\"t\">" + PlayerPage::timeLabel(ms) + "</span> " +
         PlayerPage::escape(text);
}

}  // namespace

// Escapes the five characters that matter in HTML text and quoted attributes, byte by byte, so
// UTF-8 sequences pass through unchanged; for example, Tom & "Jerry" becomes Tom &amp;
// &quot;Jerry&quot;.
std::string PlayerPage::escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Floor division keeps the seconds in 0..59 even for negative times. Minutes are not wrapped into
// hours: 3725000 ms gives 3725 s, which is 62 minutes and 5 seconds, so "62:05".
std::string PlayerPage::timeLabel(std::int64_t ms) {
  const std::int64_t seconds = base::floorDiv(ms, 1000);
  const std::int64_t rest = base::floorMod(seconds, 60);
  return std::to_string(base::floorDiv(seconds, 60)) + ":" + (rest < 10 ? "0" : "") +
         std::to_string(rest);
}

std::string PlayerPage::generate(const Sidecar& sidecar, const Storyboard& storyboard) {
  // Escaped once, then used in both the title element and the heading.
  const std::string title = escape(sidecar.aiTitle.value_or("Recording"));
  std::string chapters;
  for (const Chapter& chapter : sidecar.chapters) {
    chapters += "<li><button data-t=\"" + std::to_string(chapter.atMs) + "\">" +
                labelled(chapter.atMs, chapter.title) + "</button></li>";
  }
  std::string cues;
  // Cue times are taken from storyboard.outputCues() and chapter times straight from the sidecar,
  // with no conversion between the two.
  for (const OutputCue& cue : storyboard.outputCues()) {
    cues += "<p class=\"cue\" data-t=\"" + std::to_string(cue.startMs) + "\">" +
            labelled(cue.startMs, cue.text) + "</p>";
  }

  std::string page(kHead);
  page += "<title>" + title + "</title>\n";
  page += kStyle;
  page += "<h1>" + title + "</h1>\n";
  page += kPlayer;
  page += "<div class=\"row\">\n";
  page += "<nav class=\"chapters\"><h2>Chapters</h2><ul>" + chapters + "</ul></nav>\n";
  page += "<section class=\"transcript\"><h2>Transcript</h2>"
          "<input class=\"search\" id=\"q\" type=\"search\" placeholder=\"Search transcript…\">"
          "<div id=\"cues\">" + cues + "</div></section>\n";
  page += "</div>";
  page += kFooterAndScript;
  return page;
}

}  // namespace core
