/*
 * Passes the scene's drawing calls on to fixed-function OpenGL and switches the context between
 * the 3D view, a pixel-sized overlay projection and the corner triad. Most methods forward a
 * single call; the paired ones push both matrix stacks and must be closed by their partner before
 * the 3D drawing goes on. The triad also relies on one file-wide set of saved state and on the
 * viewport kept in the object, so triads cannot be nested.
 */
#include "viewers/lobes/SceneGL.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cmath>

namespace {

// The bitmap fonts need glutInit once, before the first text.
void EnsureGlut()
{
    static bool done = false;
    if (done)
        return;
    // Set before the call, so glutInit runs at most once per process.
    done = true;
    int argc = 1;
    char name[] = "vl_lobes";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
}

struct SavedOverlayState {
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    GLboolean texture = GL_FALSE, depth = GL_FALSE, lighting = GL_FALSE, scissor = GL_FALSE,
              blend = GL_FALSE;
    GLint matrixMode = GL_MODELVIEW;
    GLint blendSrc = GL_ONE, blendDst = GL_ZERO;
};
// One set for the whole process: a second save before the restore would overwrite the caller's
// state with the overlay's own.
SavedOverlayState g_saved;

}  // namespace

void SaveOverlayState(int mode)
{
    // Modes other than 1 and 2 do nothing. Mode 2 relies on the values of the last mode 1 call.
    SavedOverlayState& s = g_saved;
    if (mode == 1) {
        glGetIntegerv(GL_POLYGON_MODE, s.polygonMode);
        if (s.polygonMode[0] != GL_FILL)
            glPolygonMode(GL_FRONT, GL_FILL);
        if (s.polygonMode[1] != GL_FILL)
            glPolygonMode(GL_BACK, GL_FILL);
        s.texture = glIsEnabled(GL_TEXTURE_2D);
        if (!s.texture)
            glEnable(GL_TEXTURE_2D);
        s.depth = glIsEnabled(GL_DEPTH_TEST);
        if (s.depth)
            glDisable(GL_DEPTH_TEST);
        s.lighting = glIsEnabled(GL_LIGHTING);
        if (s.lighting)
            glDisable(GL_LIGHTING);
        s.scissor = glIsEnabled(GL_SCISSOR_TEST);
        if (!s.scissor) {
            // A context's first scissor box is that of its first surface;
            // the whole drawing area keeps the test from cutting anything.
            GLint v[4] = {};
            glGetIntegerv(GL_VIEWPORT, v);
            glScissor(v[0], v[1], v[2], v[3]);
            glEnable(GL_SCISSOR_TEST);
        }
        glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        s.blend = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
        glGetIntegerv(GL_BLEND_DST, &s.blendDst);
        if (!s.blend)
            glEnable(GL_BLEND);
        // Set even when blending was already on, which is why the restore puts both factors back
        // unconditionally.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else if (mode == 2) {
        if (s.polygonMode[0] != GL_FILL)
            glPolygonMode(GL_FRONT, static_cast<GLenum>(s.polygonMode[0]));
        if (s.polygonMode[1] != GL_FILL)
            glPolygonMode(GL_BACK, static_cast<GLenum>(s.polygonMode[1]));
        if (s.lighting)
            glEnable(GL_LIGHTING);
        if (!s.blend)
            glDisable(GL_BLEND);
        glBlendFunc(static_cast<GLenum>(s.blendSrc), static_cast<GLenum>(s.blendDst));
        if (s.depth)
            glEnable(GL_DEPTH_TEST);
        if (!s.texture)
            glDisable(GL_TEXTURE_2D);
        if (!s.scissor)
            glDisable(GL_SCISSOR_TEST);
        // Undoes the matrix mode changes made between save and restore, so the caller's mode comes
        // back last.
        glMatrixMode(static_cast<GLenum>(s.matrixMode));
    }
}

void OpenGLScene::Begin(unsigned mode) { glBegin(mode); }
void OpenGLScene::End() { glEnd(); }
void OpenGLScene::Vertex3f(float x, float y, float z) { glVertex3f(x, y, z); }
void OpenGLScene::Vertex2f(float x, float y) { glVertex2f(x, y); }
void OpenGLScene::Color3f(float r, float g, float b) { glColor3f(r, g, b); }
void OpenGLScene::Normal3f(float x, float y, float z) { glNormal3f(x, y, z); }
void OpenGLScene::LineWidth(float w) { glLineWidth(w); }
void OpenGLScene::LightAmbient(const std::array<float, 4>& rgba)
{
    glLightfv(GL_LIGHT0, GL_AMBIENT, rgba.data());
}
void OpenGLScene::Enable(unsigned cap) { glEnable(cap); }
void OpenGLScene::Disable(unsigned cap) { glDisable(cap); }
void OpenGLScene::PolygonMode(unsigned mode) { glPolygonMode(GL_FRONT_AND_BACK, mode); }
void OpenGLScene::RasterPos3f(float x, float y, float z) { glRasterPos3f(x, y, z); }
void OpenGLScene::RasterPos2f(float x, float y) { glRasterPos2f(x, y); }

void OpenGLScene::BitmapText(const std::string& text, SceneFont font)
{
    EnsureGlut();
    void* f = font == SceneFont::Helvetica10 ? GLUT_BITMAP_HELVETICA_10 : GLUT_BITMAP_HELVETICA_12;
    // The cast keeps characters above 127 from turning into negative codes.
    for (char c : text)
        glutBitmapCharacter(f, static_cast<unsigned char>(c));
}

void OpenGLScene::PushOverlayProjection()
{
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel: a viewport of 800 x 600 gets x from 0 to 800 and y from 0 to 600.
    glOrtho(0, v[2], 0, v[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void OpenGLScene::PopOverlayProjection()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // Popping modelview second leaves it as the current matrix mode, whatever it was before the
    // push.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void OpenGLScene::BeginTriad(int n)
{
    glGetIntegerv(GL_VIEWPORT, viewport_);
    // Must come before the first glMatrixMode, or the caller's matrix mode would be lost.
    SaveOverlayState(1);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, n, n);
    // The cube of +-3 leaves room for the labels beyond the 2-unit axes of DrawSmallAxes.
    glOrtho(-3, 3, -3, 3, -3, 3);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The view's rotation alone: no shift, and each axis brought to unit
    // length so the zoom does not scale the triad.
    GLdouble m[16] = {};
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // OpenGL stores matrices by column: 12 to 14 hold the shift, and 3, 7 and 11 the bottom row.
    m[3] = m[7] = m[11] = m[12] = m[13] = m[14] = 0.0;
    m[15] = 1.0;
    const double l0 = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    const double l1 = std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]);
    const double l2 = std::sqrt(m[8] * m[8] + m[9] * m[9] + m[10] * m[10]);
    // Each column is the image of one model axis, so a zoom of 2 gives three lengths of 2 and the
    // division takes it out. A zero length skips all three divisions.
    if (l0 != 0.0 && l1 != 0.0 && l2 != 0.0) {
        for (int i = 0; i < 3; ++i) {
            m[i] /= l0;
            m[4 + i] /= l1;
            m[8 + i] /= l2;
        }
    }
    glLoadMatrixd(m);
}

void OpenGLScene::EndTriad()
{
    glViewport(0, 0, viewport_[2], viewport_[3]);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Comes after the pops, because it also sets the matrix mode, which they change.
    SaveOverlayState(2);
}

void OpenGLScene::Clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
void OpenGLScene::Flush() { glFlush(); }
