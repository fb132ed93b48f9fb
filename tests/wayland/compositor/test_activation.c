/* The tests' weston module, its activation: with --varnelo-activation the compositor offers
 * xdg_activation_v1 (weston 10 offers none) and does with it what a compositor that prevents
 * focus stealing does. A token is handed out on its commit; an activate request with it gives
 * the keyboard to the surface named (at once, or as the surface maps if it is not on the screen
 * yet) when the token was made with the serial of the seat's latest input: its latest key
 * press or release, button press, or keyboard entry; or when it is a launcher's token, made
 * by the compositor for a program about to start. Any other token is refused and changes
 * nothing: one without a serial, with an older serial, of another seat, or unknown or used
 * already. Each token and each activate request is reported as it comes, unasked, so that the
 * test reads what the client asked and when:
 *
 *   token <input> <app id> <from>
 *   activation <granted|refused> <input> <app id> <from> <to>
 *
 * fields separated by tabs (a title may hold spaces), where <input> is what the token's serial
 * was: key, button, enter (the latest of each), stale (another serial), none (no serial, or
 * another seat's), launch (a launcher's token) or unknown (no such token); <from> is the title of
 * the surface the token was made with ("-" for none, "" for an untitled one) and <to> that of the
 * surface to activate. Command:
 *
 *   activation refuse|grant   from now on every token is refused (a compositor whose focus
 *                             stealing prevention refuses all), or judged as above again
 *   activation launch         a launcher's token, for the environment of a program it starts
 *
 * Answers: activation done; activation launch <token>. */

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>
#include <libweston/zalloc.h>
#include <wayland-server-core.h>
#include <wayland-server.h>

#include "test_module.h"
#include "xdg-activation-v1-server-protocol.h"

/* The serials one delivery of input used: those after `after`, up to and with `last`. */
struct serial_range {
  uint32_t after, last;
};

/* A token being made (resource still there) or handed out. */
struct token {
  struct wl_resource* resource; /* null once the client destroyed it */
  struct wl_list link;
  char name[32];
  bool committed, used;
  bool launcher; /* the compositor's own, for a program started */
  bool has_serial, our_seat;
  uint32_t serial;
  char app_id[128];
  char from[256]; /* the requesting surface's title at the commit, "-" for none */
  struct weston_surface* from_surface;
  struct wl_listener from_destroy;
};

/* A granted activation of a surface that is not on the screen yet. */
struct pending {
  struct weston_surface* surface;
  struct wl_listener destroy;
  struct wl_listener commit;
  struct wl_list link;
};

static struct {
  struct weston_compositor* compositor;
  struct weston_seat* seat;
  struct wl_global* global;
  struct wl_listener compositor_destroy;
  struct wl_list tokens;  /* struct token::link */
  struct wl_list pending; /* struct pending::link */
  unsigned next_token;
  bool refuse;
  /* A press and the release after it are both recent: a client acting on the press asks
   * with its serial, which the release must not make stale. */
  struct serial_range key_press, key_release, button;
} activation;

void test_activation_note_input(const char* kind, uint32_t after, uint32_t last) {
  struct serial_range range = {after, last};

  if (after == last) return; /* nothing was sent to a client */
  if (strcmp(kind, "key press") == 0) activation.key_press = range;
  if (strcmp(kind, "key release") == 0) activation.key_release = range;
  if (strcmp(kind, "button") == 0) activation.button = range;
}

static bool in_range(struct serial_range range, uint32_t serial) {
  /* Unsigned differences: serials wrap round. */
  return range.after != range.last && serial - range.after - 1 < range.last - range.after;
}

/* What the token's serial was, of the seat's latest input. */
static const char* input_of(const struct token* token) {
  struct weston_keyboard* keyboard = weston_seat_get_keyboard(activation.seat);

  if (token->launcher) return "launch";
  if (!token->has_serial || !token->our_seat) return "none";
  if (in_range(activation.key_press, token->serial) ||
      in_range(activation.key_release, token->serial))
    return "key";
  if (in_range(activation.button, token->serial)) return "button";
  if (keyboard != NULL && keyboard->focus != NULL && keyboard->focus_serial == token->serial)
    return "enter";
  return "stale";
}

static const char* title_of(struct weston_surface* surface) {
  const char* title;

  if (surface == NULL || !weston_surface_is_desktop_surface(surface)) return "";
  title = weston_desktop_surface_get_title(weston_surface_get_desktop_surface(surface));
  return title != NULL ? title : "";
}

static void forget_from(struct token* token) {
  if (token->from_surface == NULL) return;
  wl_list_remove(&token->from_destroy.link);
  token->from_surface = NULL;
}

static void on_from_destroy(struct wl_listener* listener, void* data) {
  struct token* token = wl_container_of(listener, token, from_destroy);

  (void)data;
  forget_from(token);
}

/* Gives the keyboard to the surface's view, as the shell does for a click. */
static void give_keyboard(struct weston_surface* surface) {
  struct weston_keyboard* keyboard = weston_seat_get_keyboard(activation.seat);
  struct weston_view* view;

  if (keyboard != NULL && keyboard->focus != NULL && keyboard->focus != surface &&
      weston_surface_is_desktop_surface(keyboard->focus)) {
    weston_desktop_surface_set_activated(weston_surface_get_desktop_surface(keyboard->focus),
                                         false);
  }
  wl_list_for_each(view, &surface->views, surface_link) {
    weston_view_activate_input(view, activation.seat, WESTON_ACTIVATE_FLAG_CONFIGURE);
    weston_desktop_surface_set_activated(weston_surface_get_desktop_surface(surface), true);
    return;
  }
}

static void drop_pending(struct pending* pending) {
  wl_list_remove(&pending->destroy.link);
  wl_list_remove(&pending->commit.link);
  wl_list_remove(&pending->link);
  free(pending);
}

static void on_pending_destroy(struct wl_listener* listener, void* data) {
  struct pending* pending = wl_container_of(listener, pending, destroy);

  (void)data;
  drop_pending(pending);
}

static void on_pending_commit(struct wl_listener* listener, void* data) {
  struct pending* pending = wl_container_of(listener, pending, commit);
  struct weston_surface* surface = pending->surface;

  (void)data;
  if (!weston_surface_is_mapped(surface)) return;
  drop_pending(pending);
  give_keyboard(surface);
}

static void activate_later(struct weston_surface* surface) {
  struct pending* pending = zalloc(sizeof *pending);

  if (pending == NULL) return;
  pending->surface = surface;
  pending->destroy.notify = on_pending_destroy;
  wl_signal_add(&surface->destroy_signal, &pending->destroy);
  pending->commit.notify = on_pending_commit;
  wl_signal_add(&surface->commit_signal, &pending->commit);
  wl_list_insert(&activation.pending, &pending->link);
}

static void free_token(struct token* token) {
  forget_from(token);
  wl_list_remove(&token->link);
  free(token);
}

static void token_destroy_resource(struct wl_resource* resource) {
  struct token* token = wl_resource_get_user_data(resource);

  token->resource = NULL;
  /* A token handed out outlives its object: it is used by name. */
  if (!token->committed) free_token(token);
}

static bool check_uncommitted(struct wl_resource* resource) {
  struct token* token = wl_resource_get_user_data(resource);

  if (!token->committed) return true;
  wl_resource_post_error(resource, XDG_ACTIVATION_TOKEN_V1_ERROR_ALREADY_USED,
                         "the token has been committed already");
  return false;
}

static void token_set_serial(struct wl_client* client, struct wl_resource* resource,
                             uint32_t serial, struct wl_resource* seat_resource) {
  struct token* token = wl_resource_get_user_data(resource);
  /* weston's wl_seat objects carry their weston_seat. */
  struct weston_seat* seat = wl_resource_get_user_data(seat_resource);

  (void)client;
  if (!check_uncommitted(resource)) return;
  token->has_serial = true;
  token->serial = serial;
  token->our_seat = seat == activation.seat;
}

static void token_set_app_id(struct wl_client* client, struct wl_resource* resource,
                             const char* app_id) {
  struct token* token = wl_resource_get_user_data(resource);

  (void)client;
  if (!check_uncommitted(resource)) return;
  snprintf(token->app_id, sizeof token->app_id, "%s", app_id);
}

static void token_set_surface(struct wl_client* client, struct wl_resource* resource,
                              struct wl_resource* surface_resource) {
  struct token* token = wl_resource_get_user_data(resource);

  (void)client;
  if (!check_uncommitted(resource)) return;
  forget_from(token);
  token->from_surface = wl_resource_get_user_data(surface_resource);
  token->from_destroy.notify = on_from_destroy;
  wl_signal_add(&token->from_surface->destroy_signal, &token->from_destroy);
}

static void token_commit(struct wl_client* client, struct wl_resource* resource) {
  struct token* token = wl_resource_get_user_data(resource);

  (void)client;
  if (!check_uncommitted(resource)) return;
  token->committed = true;
  snprintf(token->name, sizeof token->name, "varnelo-token-%u", ++activation.next_token);
  snprintf(token->from, sizeof token->from, "%s",
           token->from_surface != NULL ? title_of(token->from_surface) : "-");
  printf("token\t%s\t%s\t%s\n", input_of(token), token->app_id, token->from);
  fflush(stdout);
  xdg_activation_token_v1_send_done(resource, token->name);
}

static void token_destroy(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static const struct xdg_activation_token_v1_interface token_implementation = {
    token_set_serial, token_set_app_id, token_set_surface, token_commit, token_destroy};

static void activation_destroy(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static void activation_get_token(struct wl_client* client, struct wl_resource* resource,
                                 uint32_t id) {
  struct token* token = zalloc(sizeof *token);

  if (token == NULL) {
    wl_client_post_no_memory(client);
    return;
  }
  token->resource = wl_resource_create(client, &xdg_activation_token_v1_interface,
                                       wl_resource_get_version(resource), id);
  if (token->resource == NULL) {
    free(token);
    wl_client_post_no_memory(client);
    return;
  }
  wl_resource_set_implementation(token->resource, &token_implementation, token,
                                 token_destroy_resource);
  wl_list_insert(&activation.tokens, &token->link);
}

static void activation_activate(struct wl_client* client, struct wl_resource* resource,
                                const char* name, struct wl_resource* surface_resource) {
  struct weston_surface* surface = wl_resource_get_user_data(surface_resource);
  struct token* token;
  struct token* found = NULL;
  const char* input = "unknown";
  bool granted;

  (void)client;
  (void)resource;
  wl_list_for_each(token, &activation.tokens, link) {
    if (token->committed && strcmp(token->name, name) == 0) found = token;
  }
  if (found != NULL && !found->used) input = input_of(found);
  granted = !activation.refuse && found != NULL && !found->used &&
            (strcmp(input, "key") == 0 || strcmp(input, "button") == 0 ||
             strcmp(input, "enter") == 0 || strcmp(input, "launch") == 0);
  printf("activation\t%s\t%s\t%s\t%s\t%s\n", granted ? "granted" : "refused", input,
         found != NULL ? found->app_id : "", found != NULL ? found->from : "-", title_of(surface));
  fflush(stdout);
  if (found != NULL) {
    found->used = true;
    if (found->resource == NULL) free_token(found);
  }
  if (!granted) return;
  if (weston_surface_is_mapped(surface)) {
    give_keyboard(surface);
  } else {
    activate_later(surface);
  }
}

static const struct xdg_activation_v1_interface activation_implementation = {
    activation_destroy, activation_get_token, activation_activate};

static void bind_activation(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
  (void)data;
  test_bind_stateless(client, &xdg_activation_v1_interface, version, id,
                      &activation_implementation);
}

static void on_compositor_destroy(struct wl_listener* listener, void* data) {
  struct token* token;
  struct token* next_token;
  struct pending* pending;
  struct pending* next_pending;

  (void)listener;
  (void)data;
  wl_list_remove(&activation.compositor_destroy.link);
  wl_list_for_each_safe(pending, next_pending, &activation.pending, link) drop_pending(pending);
  /* The clients' resources are gone before the compositor is: what is left was handed out. */
  wl_list_for_each_safe(token, next_token, &activation.tokens, link) {
    if (token->resource != NULL) wl_resource_set_user_data(token->resource, NULL);
    free_token(token);
  }
  wl_global_destroy(activation.global);
  activation.global = NULL;
}

int test_activation_init(struct weston_compositor* compositor, struct weston_seat* seat, int* argc,
                         char* argv[]) {
  const char* option = test_take_option(argc, argv, "--varnelo-activation");

  wl_list_init(&activation.tokens);
  wl_list_init(&activation.pending);
  if (option == NULL) return 0;
  activation.compositor = compositor;
  activation.seat = seat;
  activation.global = wl_global_create(compositor->wl_display, &xdg_activation_v1_interface, 1,
                                       NULL, bind_activation);
  if (activation.global == NULL) return -1;
  activation.compositor_destroy.notify = on_compositor_destroy;
  wl_signal_add(&compositor->destroy_signal, &activation.compositor_destroy);
  return 0;
}

/* A token made by the compositor itself, as a launcher asks for one for the program it starts:
 * it has no object of the client's. */
static void launch(void) {
  struct token* token = zalloc(sizeof *token);

  if (token == NULL) {
    test_say("error %s\n", "activation launch");
    return;
  }
  token->committed = token->launcher = true;
  snprintf(token->name, sizeof token->name, "varnelo-launch-%u", ++activation.next_token);
  snprintf(token->from, sizeof token->from, "%s", "-");
  wl_list_insert(&activation.tokens, &token->link);
  test_say("activation launch %s\n", token->name);
}

bool test_activation_command(const char* line) {
  if (strcmp(line, "activation launch") == 0) {
    launch();
    return true;
  }
  if (strcmp(line, "activation refuse") == 0) {
    activation.refuse = true;
  } else if (strcmp(line, "activation grant") == 0) {
    activation.refuse = false;
  } else {
    return false;
  }
  test_say("activation %s\n", "done");
  return true;
}
