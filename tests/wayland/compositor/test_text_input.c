/* The tests' weston module, its text input: with --varnelo-text-input the compositor offers
 * zwp_text_input_manager_v3 (weston 10 offers only the first version of text input), tells each
 * text input of the surface with the seat's keyboard as the keyboard moves (enter and leave),
 * and keeps the state the client last committed, as an input method would be given it. No
 * input method stands behind it: nothing is composed or committed to the client. Command:
 *
 *   textinput       the state the newest text input last committed
 *
 * Answers:
 *
 *   textinput <enabled 0|1> <x> <y> <width> <height>   the cursor rectangle, in the surface's
 *                                                       own (logical) coordinates
 *   textinput none  no client has made a text input */

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <libweston/libweston.h>
#include <libweston/zalloc.h>
#include <wayland-server-core.h>

#include "test_module.h"
#include "text-input-unstable-v3-server-protocol.h"

struct rectangle {
  int32_t x, y, width, height;
};

struct text_input {
  struct wl_resource* resource;
  struct weston_surface* entered; /* the surface it was last told it is in, or null */
  struct wl_listener entered_destroy;
  struct wl_list link; /* newest first */
  bool pending_enabled;
  struct rectangle pending_cursor;
  bool enabled;
  struct rectangle cursor;
};

static struct {
  struct wl_list inputs; /* struct text_input::link */
  struct weston_keyboard* keyboard;
  struct wl_listener focus;
  struct wl_global* global;
  struct wl_listener compositor_destroy;
} texts;

static void leave(struct text_input* input) {
  if (input->entered == NULL) return;
  zwp_text_input_v3_send_leave(input->resource, input->entered->resource);
  wl_list_remove(&input->entered_destroy.link);
  input->entered = NULL;
  input->enabled = false; /* leaving disables it, as the protocol has it */
}

static void on_entered_destroy(struct wl_listener* listener, void* data) {
  struct text_input* input = wl_container_of(listener, input, entered_destroy);

  (void)data;
  wl_list_remove(&input->entered_destroy.link);
  input->entered = NULL;
  input->enabled = false;
}

/* Tells the text input where the keyboard is now: its client's surface, or none of them. */
static void follow_focus(struct text_input* input) {
  struct weston_surface* focus = texts.keyboard != NULL ? texts.keyboard->focus : NULL;

  if (focus != NULL &&
      wl_resource_get_client(focus->resource) != wl_resource_get_client(input->resource))
    focus = NULL;
  if (focus == input->entered) return;
  leave(input);
  if (focus == NULL) return;
  input->entered = focus;
  input->entered_destroy.notify = on_entered_destroy;
  wl_signal_add(&focus->destroy_signal, &input->entered_destroy);
  zwp_text_input_v3_send_enter(input->resource, focus->resource);
}

static void on_focus(struct wl_listener* listener, void* data) {
  struct text_input* input;

  (void)listener;
  (void)data;
  wl_list_for_each(input, &texts.inputs, link) follow_focus(input);
}

static void input_destroy(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static void input_enable(struct wl_client* client, struct wl_resource* resource) {
  struct text_input* input = wl_resource_get_user_data(resource);

  (void)client;
  /* Enabling starts the state afresh: what follows in the same commit is the new state. */
  input->pending_enabled = true;
  memset(&input->pending_cursor, 0, sizeof input->pending_cursor);
}

static void input_disable(struct wl_client* client, struct wl_resource* resource) {
  struct text_input* input = wl_resource_get_user_data(resource);

  (void)client;
  input->pending_enabled = false;
}

static void input_set_surrounding_text(struct wl_client* client, struct wl_resource* resource,
                                       const char* text, int32_t cursor, int32_t anchor) {
  (void)client;
  (void)resource;
  (void)text;
  (void)cursor;
  (void)anchor;
}

static void input_set_text_change_cause(struct wl_client* client, struct wl_resource* resource,
                                        uint32_t cause) {
  (void)client;
  (void)resource;
  (void)cause;
}

static void input_set_content_type(struct wl_client* client, struct wl_resource* resource,
                                   uint32_t hint, uint32_t purpose) {
  (void)client;
  (void)resource;
  (void)hint;
  (void)purpose;
}

static void input_set_cursor_rectangle(struct wl_client* client, struct wl_resource* resource,
                                       int32_t x, int32_t y, int32_t width, int32_t height) {
  struct text_input* input = wl_resource_get_user_data(resource);

  (void)client;
  input->pending_cursor.x = x;
  input->pending_cursor.y = y;
  input->pending_cursor.width = width;
  input->pending_cursor.height = height;
}

static void input_commit(struct wl_client* client, struct wl_resource* resource) {
  struct text_input* input = wl_resource_get_user_data(resource);

  (void)client;
  /* Enabled only while the client has the keyboard; a commit elsewhere changes nothing. */
  input->enabled = input->pending_enabled && input->entered != NULL;
  if (input->enabled) input->cursor = input->pending_cursor;
}

static const struct zwp_text_input_v3_interface input_implementation = {input_destroy,
                                                                        input_enable,
                                                                        input_disable,
                                                                        input_set_surrounding_text,
                                                                        input_set_text_change_cause,
                                                                        input_set_content_type,
                                                                        input_set_cursor_rectangle,
                                                                        input_commit};

static void destroy_input(struct wl_resource* resource) {
  struct text_input* input = wl_resource_get_user_data(resource);

  if (input->entered != NULL) wl_list_remove(&input->entered_destroy.link);
  wl_list_remove(&input->link);
  free(input);
}

static void manager_destroy(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static void manager_get_text_input(struct wl_client* client, struct wl_resource* resource,
                                   uint32_t id, struct wl_resource* seat) {
  struct text_input* input = zalloc(sizeof *input);

  (void)resource;
  (void)seat; /* the module's one seat */
  if (input == NULL) {
    wl_client_post_no_memory(client);
    return;
  }
  input->resource = wl_resource_create(client, &zwp_text_input_v3_interface, 1, id);
  if (input->resource == NULL) {
    free(input);
    wl_client_post_no_memory(client);
    return;
  }
  wl_resource_set_implementation(input->resource, &input_implementation, input, destroy_input);
  wl_list_insert(&texts.inputs, &input->link);
  follow_focus(input);
}

static const struct zwp_text_input_manager_v3_interface manager_implementation = {
    manager_destroy, manager_get_text_input};

static void bind_manager(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
  (void)data;
  test_bind_stateless(client, &zwp_text_input_manager_v3_interface, version, id,
                      &manager_implementation);
}

static void on_compositor_destroy(struct wl_listener* listener, void* data) {
  (void)listener;
  (void)data;
  wl_list_remove(&texts.compositor_destroy.link);
  wl_list_remove(&texts.focus.link);
  wl_global_destroy(texts.global);
  texts.global = NULL;
}

int test_text_input_init(struct weston_compositor* compositor, struct weston_seat* seat, int* argc,
                         char* argv[]) {
  const char* option = test_take_option(argc, argv, "--varnelo-text-input");

  wl_list_init(&texts.inputs);
  if (option == NULL) return 0;
  texts.keyboard = weston_seat_get_keyboard(seat);
  if (texts.keyboard == NULL) return -1;
  texts.global = wl_global_create(compositor->wl_display, &zwp_text_input_manager_v3_interface, 1,
                                  NULL, bind_manager);
  if (texts.global == NULL) return -1;
  texts.focus.notify = on_focus;
  wl_signal_add(&texts.keyboard->focus_signal, &texts.focus);
  texts.compositor_destroy.notify = on_compositor_destroy;
  wl_signal_add(&compositor->destroy_signal, &texts.compositor_destroy);
  return 0;
}

bool test_text_input_command(const char* line) {
  struct text_input* input;
  char answer[128];

  if (strcmp(line, "textinput") != 0) return false;
  if (wl_list_empty(&texts.inputs)) {
    test_say("textinput %s\n", "none");
    return true;
  }
  input = wl_container_of(texts.inputs.next, input, link);
  snprintf(answer, sizeof answer, "%d %d %d %d %d", input->enabled ? 1 : 0, input->cursor.x,
           input->cursor.y, input->cursor.width, input->cursor.height);
  test_say("textinput %s\n", answer);
  return true;
}
