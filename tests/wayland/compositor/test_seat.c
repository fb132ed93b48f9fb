/* A weston module for the Wayland tests: an input seat for a compositor that has none (the
 * headless backend), worked by the test through a FIFO.
 *
 *   weston --backend=headless-backend.so --modules=<abs path>/varnelo_test_seat.so \
 *          --varnelo-commands=<fifo> [--varnelo-fractional-scale=<n>] [--varnelo-text-input] \
 *          [--varnelo-activation]
 *
 * (the three options, and the commands that go with them, are test_scale.c's,
 * test_text_input.c's and test_activation.c's)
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
 *   focus                            which surface has the seat's keyboard
 *   shell                            whether weston's desktop-shell client has drawn its
 *                                    background and panel
 *   offer <mode> <count> <text>      the clipboard becomes a source of the compositor's own
 *                                    offering text/plain;charset=utf-8: the text repeated
 *                                    count times, served to each reader by mode: "once" (the
 *                                    text, then the end), "trickle" (the text at once and
 *                                    again every 0.9 s, never the end) or "endless" (the text
 *                                    again and again as fast as the reader takes it, never
 *                                    the end)
 *
 * and answers on standard output, one line each, so the test reads it from weston's output:
 *
 *   seat ready                       once, when the seat exists and commands are read
 *   key done, pointer done, button done, wheel done   the input was delivered
 *   closed <title>                   the close request went to the client
 *   view <title> <x> <y> <w> <h>     the surface's position and size in global pixels
 *   none <title>                     no mapped toplevel has that title
 *   grab yes|no
 *   focus <title>                    the title of the toplevel with the keyboard ("" for an
 *                                    untitled surface), or "focus" alone for none
 *   shell ready|starting
 *   offered                          the source is the selection
 *   asked <mime type>                unasked, when a reader asks the source for its text
 *   served <bytes>                   unasked, when a reader has had the whole text ("once")
 *   reader gone                      unasked, when a reader closed its end before the end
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
#include <signal.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>
#include <libweston/zalloc.h>
#include <wayland-server-core.h>

#include "test_module.h"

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

/* The clipboard's source of the compositor's own, serving one reader at a time. */
struct test_source {
  struct weston_data_source base;
  struct wl_event_loop* loop;
  char mode[16];
  char* text;
  size_t size;
  int fd;    /* the reader's pipe, -1 with none */
  size_t at; /* how much of the text the reader has had, in this round of it */
  struct wl_event_source* writable;
  struct wl_event_source* timer;
  bool being_set; /* while it is being made the selection */
};

static const int trickle_ms = 900;

void test_say(const char* format, const char* text) {
  printf(format, text);
  fflush(stdout);
}

struct weston_view* test_find_toplevel(struct weston_compositor* compositor, const char* title,
                                       struct weston_desktop_surface** desktop_surface) {
  struct weston_view* view;

  wl_list_for_each(view, &compositor->view_list, link) {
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

static void stop_reader(struct test_source* source) {
  if (source->writable != NULL) wl_event_source_remove(source->writable);
  if (source->timer != NULL) wl_event_source_remove(source->timer);
  source->writable = source->timer = NULL;
  if (source->fd >= 0) close(source->fd);
  source->fd = -1;
}

/* Writes what the reader's pipe takes now: the rest of the text ("once"), the text once more
 * ("trickle"), or the text round and round until the pipe is full ("endless"). Ends the
 * reader when it has had all or has gone. */
static void write_to_reader(struct test_source* source) {
  int rounds = strcmp(source->mode, "trickle") == 0 ? 1 : -1;

  while (source->fd >= 0) {
    ssize_t n = write(source->fd, source->text + source->at, source->size - source->at);

    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    if (n < 0) {
      test_say("reader %s\n", "gone");
      stop_reader(source);
      return;
    }
    source->at += (size_t)n;
    if (source->at < source->size) continue;
    if (strcmp(source->mode, "once") == 0) {
      printf("served %zu\n", source->size);
      fflush(stdout);
      stop_reader(source);
      return;
    }
    source->at = 0;
    if (rounds > 0 && --rounds == 0) return;
  }
}

static int on_reader_writable(int fd, uint32_t mask, void* data) {
  (void)fd;
  (void)mask;
  write_to_reader(data);
  return 0;
}

static int on_trickle(void* data) {
  struct test_source* source = data;

  source->at = 0; /* each part is the whole text, taken or not */
  write_to_reader(source);
  if (source->timer != NULL) wl_event_source_timer_update(source->timer, trickle_ms);
  return 0;
}

static void source_accept(struct weston_data_source* base, uint32_t serial, const char* type) {
  (void)base;
  (void)serial;
  (void)type;
}

static void source_send(struct weston_data_source* base, const char* mime_type, int32_t fd) {
  struct test_source* source = (struct test_source*)base;

  /* weston's own clipboard reads every new selection whole as it is set, without a bound, and
   * would read one that never ends into the compositor's memory for ever: its ask, which comes
   * while the selection is being set, gets nothing. */
  if (source->being_set) {
    close(fd);
    return;
  }
  test_say("asked %s\n", mime_type);
  stop_reader(source);
  source->fd = fd;
  source->at = 0;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  if (strcmp(source->mode, "trickle") == 0) {
    write_to_reader(source);
    if (source->fd < 0) return;
    source->timer = wl_event_loop_add_timer(source->loop, on_trickle, source);
    wl_event_source_timer_update(source->timer, trickle_ms);
  } else {
    source->writable =
        wl_event_loop_add_fd(source->loop, fd, WL_EVENT_WRITABLE, on_reader_writable, source);
  }
}

static void free_source(void* data) {
  struct test_source* source = data;
  char** type;

  /* Offers made of it forget it. */
  wl_signal_emit(&source->base.destroy_signal, &source->base);
  wl_array_for_each(type, &source->base.mime_types) free(*type);
  wl_array_release(&source->base.mime_types);
  free(source->text);
  free(source);
}

static void source_cancel(struct weston_data_source* base) {
  struct test_source* source = (struct test_source*)base;

  stop_reader(source);
  /* The seat still holds it until the call that cancelled it returns. */
  wl_event_loop_add_idle(source->loop, free_source, source);
}

/* Whether a layer at `position` shows a surface that has drawn something. */
static bool layer_shows(struct weston_compositor* compositor, uint32_t position) {
  struct weston_layer* layer;
  struct weston_view* view;

  wl_list_for_each(layer, &compositor->layer_list, link) {
    if ((uint32_t)layer->position != position) continue;
    wl_list_for_each(view, &layer->view_list.link, layer_link.link) {
      if (weston_surface_is_mapped(view->surface) && view->surface->width > 0) return true;
    }
  }
  return false;
}

/* "offer <mode> <count> <text>": the clipboard becomes a source of our own. */
static void offer(struct test_seat* ts, const char* line) {
  struct test_source* source;
  char mode[16];
  long count;
  int text_at = 0;
  char** type;
  long i;

  if (sscanf(line, "offer %15s %ld %n", mode, &count, &text_at) != 2 || text_at == 0 || count < 1 ||
      (strcmp(mode, "once") != 0 && strcmp(mode, "trickle") != 0 && strcmp(mode, "endless") != 0)) {
    test_say("error %s\n", line);
    return;
  }
  source = zalloc(sizeof *source);
  if (source == NULL) return;
  source->loop = wl_display_get_event_loop(ts->compositor->wl_display);
  snprintf(source->mode, sizeof source->mode, "%s", mode);
  source->size = strlen(line + text_at) * (size_t)count;
  source->text = malloc(source->size + 1);
  for (i = 0; i < count; i++) {
    memcpy(source->text + (size_t)i * strlen(line + text_at), line + text_at,
           strlen(line + text_at));
  }
  source->fd = -1;
  wl_signal_init(&source->base.destroy_signal);
  wl_array_init(&source->base.mime_types);
  type = wl_array_add(&source->base.mime_types, sizeof *type);
  *type = strdup("text/plain;charset=utf-8");
  source->base.accept = source_accept;
  source->base.send = source_send;
  source->base.cancel = source_cancel;
  source->being_set = true;
  weston_seat_set_selection(&ts->seat, &source->base,
                            wl_display_next_serial(ts->compositor->wl_display));
  source->being_set = false;
  test_say("%s\n", "offered");
}

static void run_command(struct test_seat* ts, char* line) {
  struct weston_desktop_surface* ds = NULL;
  struct weston_view* view;
  unsigned int code;
  char state[16];

  struct timespec now;
  int x, y;
  struct wl_display* display = ts->compositor->wl_display;
  uint32_t serial = wl_display_get_serial(display);

  weston_compositor_get_time(&now);
  if (sscanf(line, "key %u %15s", &code, state) == 2 &&
      (strcmp(state, "press") == 0 || strcmp(state, "release") == 0)) {
    notify_key(&ts->seat, &now, code,
               strcmp(state, "press") == 0 ? WL_KEYBOARD_KEY_STATE_PRESSED
                                           : WL_KEYBOARD_KEY_STATE_RELEASED,
               STATE_UPDATE_AUTOMATIC);
    test_activation_note_input(strcmp(state, "press") == 0 ? "key press" : "key release", serial,
                               wl_display_get_serial(display));
    test_say("key %s\n", "done");
  } else if (sscanf(line, "pointer %d %d", &x, &y) == 2) {
    notify_motion_absolute(&ts->seat, &now, x, y);
    notify_pointer_frame(&ts->seat);
    test_say("pointer %s\n", "done");
  } else if (sscanf(line, "button %u %15s", &code, state) == 2 &&
             (strcmp(state, "press") == 0 || strcmp(state, "release") == 0)) {
    notify_button(&ts->seat, &now, (int32_t)code,
                  strcmp(state, "press") == 0 ? WL_POINTER_BUTTON_STATE_PRESSED
                                              : WL_POINTER_BUTTON_STATE_RELEASED);
    notify_pointer_frame(&ts->seat);
    if (strcmp(state, "press") == 0)
      test_activation_note_input("button", serial, wl_display_get_serial(display));
    test_say("button %s\n", "done");
  } else if (sscanf(line, "wheel %d", &x) == 1) {
    /* A mouse's notch: ten units, one discrete step, as libinput reports it. */
    struct weston_pointer_axis_event axis = {WL_POINTER_AXIS_VERTICAL_SCROLL, 10.0 * x, true, x};

    notify_axis(&ts->seat, &now, &axis);
    notify_pointer_frame(&ts->seat);
    test_say("wheel %s\n", "done");
  } else if (strncmp(line, "close ", 6) == 0) {
    view = test_find_toplevel(ts->compositor, line + 6, &ds);
    if (view != NULL) weston_desktop_surface_close(ds);
    test_say(view != NULL ? "closed %s\n" : "none %s\n", line + 6);
  } else if (strncmp(line, "where ", 6) == 0) {
    view = test_find_toplevel(ts->compositor, line + 6, &ds);
    if (view != NULL) {
      printf("view %s %d %d %d %d\n", line + 6, (int)view->geometry.x, (int)view->geometry.y,
             view->surface->width, view->surface->height);
      fflush(stdout);
    } else {
      test_say("none %s\n", line + 6);
    }
  } else if (strncmp(line, "offer ", 6) == 0) {
    offer(ts, line);
  } else if (strcmp(line, "grab") == 0) {
    struct weston_pointer* pointer = weston_seat_get_pointer(&ts->seat);

    test_say("grab %s\n",
             pointer != NULL && pointer->grab != &pointer->default_grab ? "yes" : "no");
  } else if (strcmp(line, "shell") == 0) {
    /* The desktop shell's client has drawn its background and its panel: the start in which
     * it has been seen to crash, taking weston with it, is over. */
    test_say("shell %s\n", layer_shows(ts->compositor, WESTON_LAYER_POSITION_BACKGROUND) &&
                                   layer_shows(ts->compositor, WESTON_LAYER_POSITION_UI)
                               ? "ready"
                               : "starting");
  } else if (strcmp(line, "focus") == 0) {
    struct weston_keyboard* keyboard = weston_seat_get_keyboard(&ts->seat);
    struct weston_surface* focus = keyboard != NULL ? keyboard->focus : NULL;
    const char* title = NULL;

    if (focus != NULL && weston_surface_is_desktop_surface(focus))
      title = weston_desktop_surface_get_title(weston_surface_get_desktop_surface(focus));
    if (focus == NULL)
      test_say("focus%s\n", "");
    else
      test_say("focus %s\n", title != NULL ? title : "");
  } else if (!test_scale_command(ts->compositor, line) && !test_text_input_command(line) &&
             !test_activation_command(line)) {
    test_say("error %s\n", line);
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

void test_bind_stateless(struct wl_client* client, const struct wl_interface* interface,
                         uint32_t version, uint32_t id, const void* implementation) {
  struct wl_resource* resource = wl_resource_create(client, interface, (int)version, id);

  if (resource == NULL) {
    wl_client_post_no_memory(client);
    return;
  }
  wl_resource_set_implementation(resource, implementation, NULL, NULL);
}

const char* test_take_option(int* argc, char* argv[], const char* prefix) {
  const char* value = NULL;
  int i, kept = 1;

  for (i = 1; i < *argc; i++) {
    if (strncmp(argv[i], prefix, strlen(prefix)) == 0)
      value = argv[i] + strlen(prefix);
    else
      argv[kept++] = argv[i];
  }
  *argc = kept;
  argv[kept] = NULL;
  return value;
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
  struct wl_event_loop* loop = wl_display_get_event_loop(compositor->wl_display);
  const char* path = test_take_option(argc, argv, option_prefix);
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
  if (test_scale_init(compositor, argc, argv) < 0 ||
      test_text_input_init(compositor, &ts->seat, argc, argv) < 0 ||
      test_activation_init(compositor, &ts->seat, argc, argv) < 0) {
    weston_log(
        "varnelo test seat: cannot offer the fractional scale, text input or activation "
        "globals\n");
    weston_seat_release(&ts->seat);
    close(ts->fd);
    free(ts);
    return -1;
  }
  /* A reader of the clipboard that goes away must fail the source's next write, not end the
   * compositor. */
  signal(SIGPIPE, SIG_IGN);
  ts->source = wl_event_loop_add_fd(loop, ts->fd, WL_EVENT_READABLE, on_commands, ts);
  ts->destroy_listener.notify = on_compositor_destroy;
  wl_signal_add(&compositor->destroy_signal, &ts->destroy_listener);
  ts->activate_listener.notify = on_activate;
  wl_signal_add(&compositor->activate_signal, &ts->activate_listener);
  test_say("seat %s\n", "ready");
  return 0;
}
