// The room a window's title bar needs for its caption.
#pragma once

class QString;
class QWidget;

// The width (pixels) a window needs to show `caption` whole in its title
// bar: the caption in a bold form of the window's font, and room for the
// window's icon and its three title buttons.
int CaptionWidth(const QWidget& window, const QString& caption);

// Makes `window` at least CaptionWidth of its present caption wide. A window
// whose layout fixes its size gets the width through the layout, once (call
// it after the layout is built); any other takes it as its minimum width,
// again at each call, so a window whose caption changes calls it after each
// change (never less than its layout's minimum width, which a minimum set on
// the window would otherwise replace).
void FitCaption(QWidget& window);
