#pragma once

#include <chrono>
#include <optional>

#include <QString>

namespace core {
struct CaptureSource;
}

// Texts the palette makes from the recorder's values, without widgets.
namespace ui::palette::detail {

// Recorded time as minutes and seconds, each at least two digits: whole minutes are not
// wrapped at an hour (3725 s gives "62:05", 6000 s "100:00"); parts of a second are dropped.
QString fmt(std::chrono::milliseconds elapsed);

// `folder` with the first occurrence of `home` replaced by "~" ("/home/me/Videos/Brevanta"
// gives "~/Videos/Brevanta"); unchanged without a home.
QString abbreviateHome(const QString& folder, const std::optional<QString>& home);

// The source's label, or an em dash for a source without one.
QString sourceLabel(const core::CaptureSource& source);

}  // namespace ui::palette::detail
