// x11_errors.h — where protocol errors of the X connections go. Xlib has one
// error handler for the whole process; the runtime installs a router in its
// place once, at the first connection it wants quiet, and leaves it there.
//
// Errors on a quiet connection (the clipboard's, an open dialog's: a requestor
// window that vanished, a focus that cannot be set) are dropped, where Xlib's
// default handler would end the process. Errors on every other connection,
// the window library's among them, go to the handler that was installed
// before the router.
#pragma once

namespace basic_runtime {

// From now on errors on the connection (a Display*) are dropped.
void quiet_x_errors_on(void* display);
// Errors on the connection go to the previous handler again. Called before
// the connection is closed, as Xlib may give its address to a new one.
void stop_quieting_x_errors_on(void* display);

// Errors on the connection are dropped while the object lives.
class quiet_x_errors_scope {
  public:
    explicit quiet_x_errors_scope(void* display) : display_(display) {
        quiet_x_errors_on(display_);
    }
    ~quiet_x_errors_scope() { stop_quieting_x_errors_on(display_); }
    quiet_x_errors_scope(const quiet_x_errors_scope&) = delete;
    quiet_x_errors_scope& operator=(const quiet_x_errors_scope&) = delete;

  private:
    void* display_;
};

}  // namespace basic_runtime
