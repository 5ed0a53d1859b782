// startup_bare_window.cpp — the window library's own start-up, the peer that
// bench/startup measures the animation against. A bare freeglut program that
// opens the window the runtime opens (double-buffered RGBA with depth,
// "Untitled", 640 x 400) and resizes it to 640 x 480 on its first display.
//
//   startup_bare_window          shows a 640 x 480 frame as the runtime must:
//                                the pixels uploaded as a texture and drawn on
//                                a quad, one to one
//   startup_bare_window --clear  only clears the window to one colour, which
//                                draws no picture at all
//
// Either way pixel (99, 99) gets the view border's blue, which is what
// bench/startup waits for, and the window carries _NET_WM_PID, as the
// runtime's does, so that bench/startup finds it the same way. Linked with
// freeglut and OpenGL only, not with the runtime.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int frame_width = 640;
constexpr int frame_height = 480;
constexpr uint32_t border_blue = 0xFF0000AAu;  // 0xAARRGGBB
bool clear_only = false;
bool resized = false;

void show_frame() {
    // The frame: black, with the view border's blue from (99, 99) on.
    static std::vector<uint32_t> pixels;
    static GLuint texture = 0;
    if (texture == 0) {
        pixels.assign(frame_width * frame_height, 0xFF000000u);
        for (int y = 99; y < frame_height; ++y)
            for (int x = 99; x < frame_width; ++x) pixels[y * frame_width + x] = border_blue;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frame_width, frame_height, 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, pixels.data());
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Window pixels, y down, the frame's top-left at the window's.
    const int window_height = glutGet(GLUT_WINDOW_HEIGHT);
    glOrtho(0, frame_width, window_height, 0, -1, 1);
    glEnable(GL_TEXTURE_2D);
    const GLfloat corners[] = {0, 0, frame_width, 0, frame_width, frame_height, 0, frame_height};
    const GLfloat texels[] = {0, 0, 1, 0, 1, 1, 0, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, texels);
    glDrawArrays(GL_QUADS, 0, 4);
}

void display() {
    if (!resized) {
        resized = true;
        glutReshapeWindow(frame_width, frame_height);
        glutPostRedisplay();
    }
    if (clear_only)
        glClearColor(0.0f, 0.0f, static_cast<float>(0xAA) / 255.0f, 1.0f);
    else
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!clear_only) show_frame();
    glutSwapBuffers();
}

void reshape(int width, int height) {
    glViewport(0, 0, width, height);
    glutPostRedisplay();
}

void mark_window_process() {
    Display* display = glXGetCurrentDisplay();
    const long pid = getpid();
    XChangeProperty(display, glXGetCurrentDrawable(), XInternAtom(display, "_NET_WM_PID", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid),
                    1);
}

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    clear_only = argc > 1 && std::strcmp(argv[1], "--clear") == 0;
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(640, 400);
    glutCreateWindow("Untitled");
    mark_window_process();
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutMainLoop();
    return 0;
}
