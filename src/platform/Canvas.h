// The drawing surface of the workspace, the wire drawing and the polar chart.
//
// It keeps the state the drawing routines save and restore (pen colour, width
// and style, brush colour and style, font colour, face, size and weight) and
// offers the primitives they use. Colours are 0x00BBGGRR values (red in the low byte) and are
// turned into Qt colours only at the edge, in QPainterCanvas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QPainter;

namespace platform {

using Color = std::uint32_t;  // 0x00BBGGRR

// The canvas colour constants the drawing code uses.
inline constexpr Color clBlack = 0x000000;
inline constexpr Color clWhite = 0xFFFFFF;
inline constexpr Color clRed = 0x0000FF;
inline constexpr Color clGreen = 0x008000;
inline constexpr Color clBlue = 0xFF0000;
inline constexpr Color clYellow = 0x00FFFF;
inline constexpr Color clAqua = 0xFFFF00;
inline constexpr Color clSilver = 0xC0C0C0;
inline constexpr Color clGray = 0x808080;
inline constexpr Color clLime = 0x00FF00;
inline constexpr Color clFuchsia = 0xFF00FF;
inline constexpr Color clNavy = 0x800000;
inline constexpr Color clMaroon = 0x000080;

enum class PenStyle { Solid, Dash, Dot };
enum class BrushStyle { Solid, Clear };

struct CanvasPoint {
    int x = 0;
    int y = 0;
    bool operator==(const CanvasPoint&) const = default;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    Color PenColor() const { return penColor_; }
    int PenWidth() const { return penWidth_; }
    PenStyle GetPenStyle() const { return penStyle_; }
    Color BrushColor() const { return brushColor_; }
    BrushStyle GetBrushStyle() const { return brushStyle_; }
    Color FontColor() const { return fontColor_; }
    const std::string& FontName() const { return fontName_; }
    int FontSize() const { return fontSize_; }
    bool FontBold() const { return fontBold_; }
    CanvasPoint PenPos() const { return penPos_; }

    void SetPenColor(Color c) { penColor_ = c; }
    void SetPenWidth(int w) { penWidth_ = w; }
    void SetPenStyle(PenStyle s) { penStyle_ = s; }
    void SetBrushColor(Color c) { brushColor_ = c; }
    void SetBrushStyle(BrushStyle s) { brushStyle_ = s; }
    void SetFontColor(Color c) { fontColor_ = c; }
    // Font face of the texts: empty keeps the painter's font; a name that
    // matches no installed face (the charts use "1") gives the application's
    // default face.
    void SetFontName(const std::string& name) { fontName_ = name; }
    // Font height in pixels; 0 keeps the painter's size.
    void SetFontSize(int pixels) { fontSize_ = pixels; }
    void SetFontBold(bool bold) { fontBold_ = bold; }

    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    // Draws from the pen position to (x, y) with the pen and moves there.
    void LineTo(int x, int y)
    {
        DrawLine(penPos_, {x, y});
        penPos_ = {x, y};
    }
    // Filled polygon: outline with the pen, inside with the brush.
    virtual void Polygon(const std::vector<CanvasPoint>& points) = 0;
    // Text with its top-left corner at (x, y), in the font colour.
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    // The width in pixels TextOut gives `text` in the current font: from its
    // left edge to where a following text would start.
    virtual int TextWidth(const std::string& text) = 0;
    // Fills a rectangle with the brush colour (no outline).
    virtual void FillRect(int left, int top, int right, int bottom) = 0;
    // The rectangle from (left, top) to (right, bottom), both excluded on the
    // far side: inside with the brush, outlined with the pen.
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    // The ellipse inside that rectangle: inside with the brush, outlined
    // with the pen.
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;

protected:
    virtual void DrawLine(CanvasPoint from, CanvasPoint to) = 0;

private:
    Color penColor_ = clBlack;
    int penWidth_ = 1;
    PenStyle penStyle_ = PenStyle::Solid;
    Color brushColor_ = clWhite;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    Color fontColor_ = clBlack;
    std::string fontName_;
    int fontSize_ = 0;
    bool fontBold_ = false;
    CanvasPoint penPos_{};
};

// Draws through a QPainter owned by the caller.
class QPainterCanvas : public Canvas {
public:
    explicit QPainterCanvas(QPainter& painter) : painter_(painter) {}
    void Polygon(const std::vector<CanvasPoint>& points) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;

protected:
    void DrawLine(CanvasPoint from, CanvasPoint to) override;

private:
    void ApplyPen();
    void ApplyBrush();
    void ApplyFont();
    QPainter& painter_;
};

// A canvas whose drawing state outlives any one painter: each primitive is
// drawn with that state through the painter CurrentPainter() gives at that
// moment, and dropped when there is none; texts are then measured in the
// application's font.
class ForwardingCanvas : public Canvas {
public:
    void Polygon(const std::vector<CanvasPoint>& points) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;

protected:
    virtual QPainter* CurrentPainter() const = 0;
    void DrawLine(CanvasPoint from, CanvasPoint to) override;

private:
    template <typename F>
    void Forward(F draw);
};

// Records every primitive with the state it was drawn in, for tests.
class RecordingCanvas : public Canvas {
public:
    enum class OpKind { Line, Polygon, Text, FillRect, Rectangle, Ellipse };
    struct Op {
        OpKind kind;
        std::vector<CanvasPoint>
            points;  // line: from, to; polygon: vertices; rect, ellipse: corners
        std::string text;
        Color penColor;
        int penWidth;
        PenStyle penStyle;
        Color brushColor;
        Color fontColor;
        std::string fontName;
        int fontSize;
        bool fontBold;
    };
    void Polygon(const std::vector<CanvasPoint>& points) override;
    void TextOut(int x, int y, const std::string& text) override;
    // Every character (UTF-8 code point) glyphWidth pixels wide.
    int TextWidth(const std::string& text) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;

    std::vector<Op> ops;
    int glyphWidth = 7;

protected:
    void DrawLine(CanvasPoint from, CanvasPoint to) override;

private:
    Op Make(OpKind kind) const;
};

// 0x00BBGGRR to 0xAARRGGBB with full alpha.
std::uint32_t ColorToArgb(Color c);
Color ArgbToColor(std::uint32_t argb);

}  // namespace platform
