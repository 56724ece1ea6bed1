// The room a window's title bar needs for its caption.
#pragma once

class QString;
class QWidget;

// The width (pixels) a window needs to show `caption` whole in its title
// bar: the caption in a bold form of the window's font, and room for the
// window's icon and its three title buttons.
int CaptionWidth(const QWidget& window, const QString& caption);
