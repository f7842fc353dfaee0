#pragma once

// The window's sizes, and the arithmetic that keeps a restored window and splitter readable, apart from
// any widget.

#include <QByteArray>
#include <QSize>

#include <optional>
#include <utility>

namespace bindorel::gui {

// The window is never smaller than its minimum and opens at its initial size.
inline constexpr QSize MINIMUM_WINDOW_SIZE{1080, 720};
inline constexpr QSize INITIAL_WINDOW_SIZE{1280, 820};

// The widths of the control panel and the preview pane: each at least its minimum, the initial ones
// when the window opens.
inline constexpr int MIN_CONTROLS_WIDTH = 500;
inline constexpr int MIN_PREVIEW_WIDTH = 540;
inline constexpr int INITIAL_CONTROLS_WIDTH = 510;
inline constexpr int INITIAL_PREVIEW_WIDTH = 730;

// The smallest size the window should have on a screen whose available area (without task bars and
// docks) is available: 80 pixels less than that area in each direction, but no less than the window's
// minimum 1080 x 720 and no more than its initial 1280 x 820. Without a screen: 1280 x 820.
QSize readable_window_size(std::optional<QSize> available);

// The size a window of size current is given so that it is at least readable; never smaller than current.
QSize readable_window_resize(QSize current, QSize readable);

// New widths for a control panel of width controls and a preview pane of width preview, so that
// each gets its minimum (500 and 540); absent when both already have it. A splitter without width
// gets the initial 510 and 730. Below a total of 1040 the widths add up to more than the total; the
// splitter fits them into its width.
std::optional<std::pair<int, int>> readable_splitter_sizes(int controls, int preview);

// Whether state, as QSplitter::saveState wrote it, describes a horizontal splitter with exactly panes
// panes of widths no less than 0, and reads to its end without a fault. Qt itself accepts any state
// with the right leading marker, a vertical one or one of garbage sizes included.
bool usable_splitter_state(const QByteArray& state, int panes);

}  // namespace bindorel::gui
