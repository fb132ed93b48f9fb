/* The tests' weston module, its fractional scales: with --varnelo-fractional-scale=<n> the
 * compositor offers wp_fractional_scale_manager_v1 (weston 10 offers wp_viewporter, not this),
 * prefers the scale n (in 120ths: 180 is 150 %) for every surface that asks, and keeps what
 * each such surface showed at its latest commit, as the compositor has it. As compositors do,
 * it tells a surface its scale once the surface is on the screen (its first commit with a
 * buffer), not before: the first frame is drawn at a guess. Commands:
 *
 *   scale <n>                 the preferred scale from now on: sent at once to every surface
 *                             on the screen, and to each that comes later
 *   surface <title>           how the toplevel with that title ("" a menu) shows its buffer
 *   pixels <title> <path>     that buffer's pixels, written to path
 *
 * Answers:
 *
 *   scale done
 *   surface <title> <buffer width> <buffer height> <destination width> <destination height>
 *           <buffer scale>    the buffer and the viewport's destination (-1 -1 for none) at
 *                             the latest commit that had a buffer
 *   pixels <title> <width> <height>   written: rows of width XRGB8888 pixels, top-down, packed
 *   none <title>              no such toplevel, or it has not asked for a scale, or shown no
 *                             shared-memory buffer */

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

#include "fractional-scale-v1-server-protocol.h"
#include "test_module.h"

/* One surface's wp_fractional_scale_v1, and what the surface last showed. */
struct scaled_surface {
  struct wl_resource* resource;
  struct weston_surface* surface; /* null once the surface is gone */
  struct wl_listener surface_destroy;
  struct wl_listener commit;
  struct wl_list link;
  int32_t buffer_width, buffer_height;
  int32_t destination_width, destination_height;
  int32_t buffer_scale;
  uint32_t* pixels; /* buffer_width x buffer_height, or null before a shared-memory buffer */
  bool told;        /* the preferred scale has been sent */
};

static struct {
  uint32_t scale;
  struct wl_list surfaces; /* struct scaled_surface::link */
  struct wl_global* global;
  struct wl_listener compositor_destroy;
} scales;

static void forget_surface(struct scaled_surface* scaled) {
  if (scaled->surface == NULL) return;
  wl_list_remove(&scaled->surface_destroy.link);
  wl_list_remove(&scaled->commit.link);
  scaled->surface = NULL;
}

static void on_surface_destroy(struct wl_listener* listener, void* data) {
  struct scaled_surface* scaled = wl_container_of(listener, scaled, surface_destroy);

  (void)data;
  forget_surface(scaled);
}

/* Keeps what the commit put on the screen: the buffer is the compositor's until its repaint,
 * and the client draws into it again only after that. */
static void on_commit(struct wl_listener* listener, void* data) {
  struct scaled_surface* scaled = wl_container_of(listener, scaled, commit);
  struct weston_surface* surface = scaled->surface;
  struct weston_buffer* buffer = surface->buffer_ref.buffer;
  struct wl_shm_buffer* shm;
  int32_t width, height, stride, y;
  const uint8_t* rows;
  uint32_t* copy;

  (void)data;
  if (buffer == NULL || buffer->resource == NULL) return;
  shm = wl_shm_buffer_get(buffer->resource);
  if (shm == NULL) return;
  width = wl_shm_buffer_get_width(shm);
  height = wl_shm_buffer_get_height(shm);
  stride = wl_shm_buffer_get_stride(shm);
  copy = malloc((size_t)width * (size_t)height * 4);
  if (copy == NULL) return;
  wl_shm_buffer_begin_access(shm);
  rows = wl_shm_buffer_get_data(shm);
  for (y = 0; y < height; y++)
    memcpy(copy + (size_t)y * (size_t)width, rows + (size_t)y * (size_t)stride, (size_t)width * 4);
  wl_shm_buffer_end_access(shm);
  free(scaled->pixels);
  scaled->pixels = copy;
  scaled->buffer_width = width;
  scaled->buffer_height = height;
  scaled->destination_width = surface->buffer_viewport.surface.width;
  scaled->destination_height = surface->buffer_viewport.surface.height;
  scaled->buffer_scale = surface->buffer_viewport.buffer.scale;
  if (!scaled->told) {
    scaled->told = true;
    wp_fractional_scale_v1_send_preferred_scale(scaled->resource, scales.scale);
  }
}

static void destroy_scaled(struct wl_resource* resource) {
  struct scaled_surface* scaled = wl_resource_get_user_data(resource);

  forget_surface(scaled);
  wl_list_remove(&scaled->link);
  free(scaled->pixels);
  free(scaled);
}

static void scaled_destroy(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static const struct wp_fractional_scale_v1_interface scaled_implementation = {scaled_destroy};

static void manager_destroy(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  wl_resource_destroy(resource);
}

static void manager_get_fractional_scale(struct wl_client* client, struct wl_resource* resource,
                                         uint32_t id, struct wl_resource* surface_resource) {
  struct weston_surface* surface = wl_resource_get_user_data(surface_resource);
  struct scaled_surface* scaled;

  wl_list_for_each(scaled, &scales.surfaces, link) {
    if (scaled->surface == surface) {
      wl_resource_post_error(resource, WP_FRACTIONAL_SCALE_MANAGER_V1_ERROR_FRACTIONAL_SCALE_EXISTS,
                             "the surface already has a fractional scale object");
      return;
    }
  }
  scaled = zalloc(sizeof *scaled);
  if (scaled == NULL) {
    wl_client_post_no_memory(client);
    return;
  }
  scaled->resource = wl_resource_create(client, &wp_fractional_scale_v1_interface, 1, id);
  if (scaled->resource == NULL) {
    free(scaled);
    wl_client_post_no_memory(client);
    return;
  }
  wl_resource_set_implementation(scaled->resource, &scaled_implementation, scaled, destroy_scaled);
  scaled->surface = surface;
  scaled->surface_destroy.notify = on_surface_destroy;
  wl_signal_add(&surface->destroy_signal, &scaled->surface_destroy);
  scaled->commit.notify = on_commit;
  wl_signal_add(&surface->commit_signal, &scaled->commit);
  wl_list_insert(&scales.surfaces, &scaled->link);
}

static const struct wp_fractional_scale_manager_v1_interface manager_implementation = {
    manager_destroy, manager_get_fractional_scale};

static void bind_manager(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
  (void)data;
  test_bind_stateless(client, &wp_fractional_scale_manager_v1_interface, version, id,
                      &manager_implementation);
}

static void on_compositor_destroy(struct wl_listener* listener, void* data) {
  (void)listener;
  (void)data;
  wl_list_remove(&scales.compositor_destroy.link);
  wl_global_destroy(scales.global);
  scales.global = NULL;
}

int test_scale_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
  const char* option = test_take_option(argc, argv, "--varnelo-fractional-scale=");
  char* end;
  long scale;

  wl_list_init(&scales.surfaces);
  if (option == NULL) return 0;
  scale = strtol(option, &end, 10);
  if (*option == '\0' || *end != '\0' || scale <= 0 || scale > 120 * 16) {
    weston_log("varnelo test seat: --varnelo-fractional-scale wants 120ths, such as 180\n");
    return -1;
  }
  scales.scale = (uint32_t)scale;
  scales.global = wl_global_create(
      compositor->wl_display, &wp_fractional_scale_manager_v1_interface, 1, NULL, bind_manager);
  if (scales.global == NULL) return -1;
  scales.compositor_destroy.notify = on_compositor_destroy;
  wl_signal_add(&compositor->destroy_signal, &scales.compositor_destroy);
  return 0;
}

/* What the toplevel titled `title` last showed, or null. */
static struct scaled_surface* find_scaled(struct weston_compositor* compositor, const char* title) {
  struct weston_desktop_surface* ds = NULL;
  struct weston_view* view = test_find_toplevel(compositor, title, &ds);
  struct scaled_surface* scaled;

  if (view == NULL) return NULL;
  wl_list_for_each(scaled, &scales.surfaces, link) {
    if (scaled->surface == view->surface && scaled->pixels != NULL) return scaled;
  }
  return NULL;
}

static void write_pixels(struct weston_compositor* compositor, const char* line) {
  char title[256];
  const char* path = strrchr(line, ' ');
  size_t title_length;
  struct scaled_surface* scaled;
  FILE* out;
  size_t count;

  /* "pixels <title> <path>": the title may hold spaces (or be empty), the path does not. */
  title_length = path != NULL && path > line + 6 ? (size_t)(path - line) - 7 : 0;
  if (path == NULL || path < line + 6 || title_length >= sizeof title) {
    test_say("error %s\n", line);
    return;
  }
  memcpy(title, line + 7, title_length);
  title[title_length] = '\0';
  scaled = find_scaled(compositor, title);
  if (scaled == NULL) {
    test_say("none %s\n", title);
    return;
  }
  count = (size_t)scaled->buffer_width * (size_t)scaled->buffer_height;
  out = fopen(path + 1, "wb");
  if (out == NULL || fwrite(scaled->pixels, 4, count, out) != count) {
    if (out != NULL) fclose(out);
    test_say("error %s\n", line);
    return;
  }
  fclose(out);
  printf("pixels %s %d %d\n", title, scaled->buffer_width, scaled->buffer_height);
  fflush(stdout);
}

bool test_scale_command(struct weston_compositor* compositor, const char* line) {
  struct scaled_surface* scaled;
  unsigned int scale;

  if (sscanf(line, "scale %u", &scale) == 1) {
    scales.scale = scale;
    wl_list_for_each(scaled, &scales.surfaces, link) {
      if (scaled->told) wp_fractional_scale_v1_send_preferred_scale(scaled->resource, scale);
    }
    test_say("scale %s\n", "done");
    return true;
  }
  if (strncmp(line, "surface ", 8) == 0) {
    scaled = find_scaled(compositor, line + 8);
    if (scaled == NULL) {
      test_say("none %s\n", line + 8);
      return true;
    }
    printf("surface %s %d %d %d %d %d\n", line + 8, scaled->buffer_width, scaled->buffer_height,
           scaled->destination_width, scaled->destination_height, scaled->buffer_scale);
    fflush(stdout);
    return true;
  }
  if (strncmp(line, "pixels ", 7) == 0) {
    write_pixels(compositor, line);
    return true;
  }
  return false;
}
