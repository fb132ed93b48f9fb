/* A weston module for the Wayland tests: an input seat for a compositor that has none (the
 * headless backend), worked by the test through a FIFO.
 *
 *   weston --backend=headless-backend.so --modules=<abs path>/varnelo_test_seat.so \
 *          --varnelo-commands=<fifo>
 *
 * It adds the seat "varnelo-test" with a keyboard (the compositor's keymap) and a pointer, then
 * reads commands from the FIFO, one a line, with the compositor's event loop:
 *
 *   key <evdev code> press|release   the key goes to the window with the keyboard focus
 *   pointer <x> <y>                  the pointer moves there (global pixels)
 *   button <evdev code> press|release   a pointer button (BTN_LEFT, BTN_RIGHT, ...)
 *   wheel <notches>                  the vertical wheel turns (positive: towards the user)
 *   close <title>                    the toplevel with that title is asked to close
 *                                    (xdg_toplevel.close), as a close button would
 *   where <title>                    where that toplevel's surface is on the screen ("where "
 *                                    alone: a popup's, untitled)
 *   grab                             whether a grab holds the pointer (the compositor moving
 *                                    a window on a client's request, say)
 *
 * and answers on standard output, one line each, so the test reads it from weston's output:
 *
 *   seat ready                       once, when the seat exists and commands are read
 *   key done, pointer done, button done, wheel done   the input was delivered
 *   closed <title>                   the close request went to the client
 *   view <title> <x> <y> <w> <h>     the surface's position and size in global pixels
 *   none <title>                     no mapped toplevel has that title
 *   grab yes|no
 *   error <line>                     a command it does not understand
 *   activated <title> <us>           unasked, whenever the compositor gives a toplevel the
 *                                    keyboard (weston's shell does as it maps a new one, on
 *                                    the commit of its first buffer), with the monotonic
 *                                    clock's microseconds then
 *
 * libweston 10 installs no declaration of the functions that make a seat and feed it input:
 * they are exported by libweston-10.so but declared in its private headers (backend.h,
 * libweston-internal.h), so the few used here are declared below exactly as weston 10's
 * sources have them; the build uses this module with libweston 10 only. */

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>
#include <libweston/zalloc.h>
#include <wayland-server-core.h>

/* From libweston 10's libweston-internal.h and backend.h. */
void weston_seat_init(struct weston_seat* seat, struct weston_compositor* ec,
                      const char* seat_name);
void weston_seat_release(struct weston_seat* seat);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);
int weston_seat_init_pointer(struct weston_seat* seat);
void notify_key(struct weston_seat* seat, const struct timespec* time, uint32_t key,
                enum wl_keyboard_key_state state, enum weston_key_state_update update_state);
void notify_motion_absolute(struct weston_seat* seat, const struct timespec* time, double x,
                            double y);
void notify_button(struct weston_seat* seat, const struct timespec* time, int32_t button,
                   enum wl_pointer_button_state state);
void notify_axis(struct weston_seat* seat, const struct timespec* time,
                 struct weston_pointer_axis_event* event);
void notify_pointer_frame(struct weston_seat* seat);

struct test_seat {
  struct weston_compositor* compositor;
  struct weston_seat seat;
  int fd;
  struct wl_event_source* source;
  struct wl_listener destroy_listener;
  struct wl_listener activate_listener;
  char line[512];
  size_t used;
};

static const char option_prefix[] = "--varnelo-commands=";

static void say(const char* format, const char* text) {
  printf(format, text);
  fflush(stdout);
}

/* The view of the mapped toplevel titled `title`, or null. */
static struct weston_view* find_toplevel(struct test_seat* ts, const char* title,
                                         struct weston_desktop_surface** desktop_surface) {
  struct weston_view* view;

  wl_list_for_each(view, &ts->compositor->view_list, link) {
    struct weston_surface* surface = view->surface;
    struct weston_desktop_surface* ds;
    const char* its_title;

    if (!weston_surface_is_desktop_surface(surface)) continue;
    ds = weston_surface_get_desktop_surface(surface);
    /* A menu (an xdg popup) has no title: "" finds it. */
    its_title = weston_desktop_surface_get_title(ds);
    if (strcmp(its_title != NULL ? its_title : "", title) == 0) {
      *desktop_surface = ds;
      return view;
    }
  }
  return NULL;
}

static void run_command(struct test_seat* ts, char* line) {
  struct weston_desktop_surface* ds = NULL;
  struct weston_view* view;
  unsigned int code;
  char state[16];

  struct timespec now;
  int x, y;

  weston_compositor_get_time(&now);
  if (sscanf(line, "key %u %15s", &code, state) == 2 &&
      (strcmp(state, "press") == 0 || strcmp(state, "release") == 0)) {
    notify_key(&ts->seat, &now, code,
               strcmp(state, "press") == 0 ? WL_KEYBOARD_KEY_STATE_PRESSED
                                           : WL_KEYBOARD_KEY_STATE_RELEASED,
               STATE_UPDATE_AUTOMATIC);
    say("key %s\n", "done");
  } else if (sscanf(line, "pointer %d %d", &x, &y) == 2) {
    notify_motion_absolute(&ts->seat, &now, x, y);
    notify_pointer_frame(&ts->seat);
    say("pointer %s\n", "done");
  } else if (sscanf(line, "button %u %15s", &code, state) == 2 &&
             (strcmp(state, "press") == 0 || strcmp(state, "release") == 0)) {
    notify_button(&ts->seat, &now, (int32_t)code,
                  strcmp(state, "press") == 0 ? WL_POINTER_BUTTON_STATE_PRESSED
                                              : WL_POINTER_BUTTON_STATE_RELEASED);
    notify_pointer_frame(&ts->seat);
    say("button %s\n", "done");
  } else if (sscanf(line, "wheel %d", &x) == 1) {
    /* A mouse's notch: ten units, one discrete step, as libinput reports it. */
    struct weston_pointer_axis_event axis = {WL_POINTER_AXIS_VERTICAL_SCROLL, 10.0 * x, true, x};

    notify_axis(&ts->seat, &now, &axis);
    notify_pointer_frame(&ts->seat);
    say("wheel %s\n", "done");
  } else if (strncmp(line, "close ", 6) == 0) {
    view = find_toplevel(ts, line + 6, &ds);
    if (view != NULL) weston_desktop_surface_close(ds);
    say(view != NULL ? "closed %s\n" : "none %s\n", line + 6);
  } else if (strncmp(line, "where ", 6) == 0) {
    view = find_toplevel(ts, line + 6, &ds);
    if (view != NULL) {
      printf("view %s %d %d %d %d\n", line + 6, (int)view->geometry.x, (int)view->geometry.y,
             view->surface->width, view->surface->height);
      fflush(stdout);
    } else {
      say("none %s\n", line + 6);
    }
  } else if (strcmp(line, "grab") == 0) {
    struct weston_pointer* pointer = weston_seat_get_pointer(&ts->seat);

    say("grab %s\n", pointer != NULL && pointer->grab != &pointer->default_grab ? "yes" : "no");
  } else {
    say("error %s\n", line);
  }
}

static int on_commands(int fd, uint32_t mask, void* data) {
  struct test_seat* ts = data;
  ssize_t n;
  char* end;

  n = read(fd, ts->line + ts->used, sizeof ts->line - 1 - ts->used);
  if (n <= 0) return 0; /* the FIFO is open for writing here too: no end of file */
  ts->used += (size_t)n;
  ts->line[ts->used] = '\0';
  while ((end = strchr(ts->line, '\n')) != NULL) {
    size_t taken = (size_t)(end - ts->line) + 1;

    *end = '\0';
    run_command(ts, ts->line);
    memmove(ts->line, ts->line + taken, ts->used - taken);
    ts->used -= taken;
    ts->line[ts->used] = '\0';
  }
  if (ts->used == sizeof ts->line - 1) /* a line too long for any command */
    ts->used = 0;
  return 0;
}

static void on_activate(struct wl_listener* listener, void* data) {
  struct weston_surface_activation_data* activation = data;
  struct weston_surface* surface = activation->surface;
  const char* title;
  struct timespec now;

  (void)listener;
  if (surface == NULL || !weston_surface_is_desktop_surface(surface)) return;
  title = weston_desktop_surface_get_title(weston_surface_get_desktop_surface(surface));
  clock_gettime(CLOCK_MONOTONIC, &now);
  printf("activated %s %lld\n", title != NULL ? title : "",
         (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000);
  fflush(stdout);
}

static void on_compositor_destroy(struct wl_listener* listener, void* data) {
  struct test_seat* ts = wl_container_of(listener, ts, destroy_listener);

  wl_list_remove(&ts->destroy_listener.link);
  wl_list_remove(&ts->activate_listener.link);
  wl_event_source_remove(ts->source);
  close(ts->fd);
  weston_seat_release(&ts->seat);
  free(ts);
}

/* Takes --varnelo-commands=<fifo> out of the arguments weston has left. */
static char* take_option(int* argc, char* argv[]) {
  char* path = NULL;
  int i, kept = 1;

  for (i = 1; i < *argc; i++) {
    if (strncmp(argv[i], option_prefix, strlen(option_prefix)) == 0)
      path = argv[i] + strlen(option_prefix);
    else
      argv[kept++] = argv[i];
  }
  *argc = kept;
  argv[kept] = NULL;
  return path;
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
  struct wl_event_loop* loop = wl_display_get_event_loop(compositor->wl_display);
  const char* path = take_option(argc, argv);
  struct test_seat* ts;

  if (path == NULL || *path == '\0') {
    weston_log("varnelo test seat: no %s<fifo> given\n", option_prefix);
    return -1;
  }
  ts = zalloc(sizeof *ts);
  if (ts == NULL) return -1;
  ts->compositor = compositor;
  /* Read and write, so the FIFO never reports its end while the test reopens it. */
  ts->fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (ts->fd < 0) {
    weston_log("varnelo test seat: cannot open %s: %s\n", path, strerror(errno));
    free(ts);
    return -1;
  }
  weston_seat_init(&ts->seat, compositor, "varnelo-test");
  if (weston_seat_init_keyboard(&ts->seat, NULL) < 0 || weston_seat_init_pointer(&ts->seat) < 0) {
    weston_log("varnelo test seat: cannot give the seat a keyboard and a pointer\n");
    weston_seat_release(&ts->seat);
    close(ts->fd);
    free(ts);
    return -1;
  }
  ts->source = wl_event_loop_add_fd(loop, ts->fd, WL_EVENT_READABLE, on_commands, ts);
  ts->destroy_listener.notify = on_compositor_destroy;
  wl_signal_add(&compositor->destroy_signal, &ts->destroy_listener);
  ts->activate_listener.notify = on_activate;
  wl_signal_add(&compositor->activate_signal, &ts->activate_listener);
  say("seat %s\n", "ready");
  return 0;
}
