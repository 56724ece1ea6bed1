// The thin drawing layer of the 3D scene.
//
// The scene code computes every vertex, colour and normal itself and sends
// them through SceneGL: OpenGLScene passes them to the fixed-function
// OpenGL pipeline in immediate mode, RecordingScene keeps them for tests.
// Primitive and capability codes are OpenGL's (GL_LINES, GL_LIGHTING...).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The bitmap fonts of the scene texts.
enum class SceneFont { Helvetica10, Helvetica12 };

class SceneGL {
public:
    virtual ~SceneGL() = default;
    virtual void Begin(unsigned mode) = 0;
    virtual void End() = 0;
    virtual void Vertex3f(float x, float y, float z) = 0;
    virtual void Vertex2f(float x, float y) = 0;
    virtual void Color3f(float r, float g, float b) = 0;
    virtual void Normal3f(float x, float y, float z) = 0;
    virtual void LineWidth(float w) = 0;
    virtual void LightAmbient(const std::array<float, 4>& rgba) = 0;
    virtual void Enable(unsigned cap) = 0;
    virtual void Disable(unsigned cap) = 0;
    // glPolygonMode for both faces.
    virtual void PolygonMode(unsigned mode) = 0;
    virtual void RasterPos3f(float x, float y, float z) = 0;
    virtual void RasterPos2f(float x, float y) = 0;
    // The characters of `text` at the raster position, which each advances.
    virtual void BitmapText(const std::string& text, SceneFont font) = 0;
    // The 2D window projection of the drawing area (pixels, origin bottom
    // left) and back again.
    virtual void PushOverlayProjection() = 0;
    virtual void PopOverlayProjection() = 0;
    // The corner triad: an n-pixel viewport at the bottom left with the
    // view's rotation only (no zoom, no shift), the 2D drawing state saved;
    // EndTriad restores everything.
    virtual void BeginTriad(int n) = 0;
    virtual void EndTriad() = 0;
    virtual void Clear() = 0;
    virtual void Flush() = 0;
};

// Fixed-function OpenGL on the current context.
class OpenGLScene : public SceneGL {
public:
    void Begin(unsigned mode) override;
    void End() override;
    void Vertex3f(float x, float y, float z) override;
    void Vertex2f(float x, float y) override;
    void Color3f(float r, float g, float b) override;
    void Normal3f(float x, float y, float z) override;
    void LineWidth(float w) override;
    void LightAmbient(const std::array<float, 4>& rgba) override;
    void Enable(unsigned cap) override;
    void Disable(unsigned cap) override;
    void PolygonMode(unsigned mode) override;
    void RasterPos3f(float x, float y, float z) override;
    void RasterPos2f(float x, float y) override;
    void BitmapText(const std::string& text, SceneFont font) override;
    void PushOverlayProjection() override;
    void PopOverlayProjection() override;
    void BeginTriad(int n) override;
    void EndTriad() override;
    void Clear() override;
    void Flush() override;

private:
    int viewport_[4] = {};
};

// Saves the 2D drawing state of the triad (mode 1) and restores it (mode 2):
// polygon modes, texture, depth test, lighting, scissor test, blending and
// the matrix mode. One saved set, not a stack.
void SaveOverlayState(int mode);

// Records every call, in order, for tests.
class RecordingScene : public SceneGL {
public:
    struct Call {
        std::string op;
        std::vector<float> args;
        std::string text;
    };
    std::vector<Call> calls;

    void Begin(unsigned mode) override { Add("Begin", {float(mode)}); }
    void End() override { Add("End", {}); }
    void Vertex3f(float x, float y, float z) override { Add("Vertex3f", {x, y, z}); }
    void Vertex2f(float x, float y) override { Add("Vertex2f", {x, y}); }
    void Color3f(float r, float g, float b) override { Add("Color3f", {r, g, b}); }
    void Normal3f(float x, float y, float z) override { Add("Normal3f", {x, y, z}); }
    void LineWidth(float w) override { Add("LineWidth", {w}); }
    void LightAmbient(const std::array<float, 4>& c) override
    {
        Add("LightAmbient", {c[0], c[1], c[2], c[3]});
    }
    void Enable(unsigned cap) override { Add("Enable", {float(cap)}); }
    void Disable(unsigned cap) override { Add("Disable", {float(cap)}); }
    void PolygonMode(unsigned mode) override { Add("PolygonMode", {float(mode)}); }
    void RasterPos3f(float x, float y, float z) override { Add("RasterPos3f", {x, y, z}); }
    void RasterPos2f(float x, float y) override { Add("RasterPos2f", {x, y}); }
    void BitmapText(const std::string& text, SceneFont font) override
    {
        calls.push_back({"BitmapText", {font == SceneFont::Helvetica10 ? 10.0f : 12.0f}, text});
    }
    void PushOverlayProjection() override { Add("PushOverlayProjection", {}); }
    void PopOverlayProjection() override { Add("PopOverlayProjection", {}); }
    void BeginTriad(int n) override { Add("BeginTriad", {float(n)}); }
    void EndTriad() override { Add("EndTriad", {}); }
    void Clear() override { Add("Clear", {}); }
    void Flush() override { Add("Flush", {}); }

    // The texts drawn, in order.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> t;
        for (const Call& c : calls)
            if (c.op == "BitmapText")
                t.push_back(c.text);
        return t;
    }
    std::size_t Count(const std::string& op) const
    {
        std::size_t n = 0;
        for (const Call& c : calls)
            n += c.op == op;
        return n;
    }

private:
    void Add(const char* op, std::vector<float> args)
    {
        calls.push_back({op, std::move(args), {}});
    }
};
