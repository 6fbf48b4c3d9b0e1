// Waiting for a shown window to reach the state a GL test reads: exposed by
// the X server at the size the test asked for, its context valid.
#pragma once

#include <QSize>
#include <functional>

class QWidget;

// Shows the top-level widget at `size` and returns once the server has
// exposed it at that size and `ready` (e.g. a GL context's isValid) holds. Geometry
// the server reports late (the window's first size) is waited out and the
// size asked for again, so a loaded machine only makes this slower.
// False when that state is not reached within the time out.
bool showAtSize(QWidget& window, QSize size, const std::function<bool()>& ready = nullptr);

// The same wait for a window already shown; call it before a read-back.
bool waitForWindowAt(QWidget& window, QSize size, const std::function<bool()>& ready = nullptr);
