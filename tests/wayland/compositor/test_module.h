/* What the parts of the tests' weston module share: finding a toplevel by its title, the one
 * way they answer the test, and the parts beside the seat (test_seat.c), each with its
 * option, its globals and its commands:
 *
 *   test_scale.c       --varnelo-fractional-scale=<n>: the fractional scale protocol, weston
 *                      10 offering none of its own, and what each surface last showed
 *   test_text_input.c  --varnelo-text-input: a text-input-v3 global standing in for an input
 *                      method's compositor side, which records what the client sends
 *   test_activation.c  --varnelo-activation: xdg-activation, weston 10 offering none, which
 *                      grants only tokens made for the seat's latest input and says what
 *                      each token and activation request held */
#pragma once

#include <stdbool.h>
#include <stdint.h>

struct wl_client;
struct wl_interface;
struct weston_compositor;
struct weston_desktop_surface;
struct weston_seat;
struct weston_view;

/* The view of the mapped toplevel titled `title` (a menu, untitled, is ""), or null. */
struct weston_view* test_find_toplevel(struct weston_compositor* compositor, const char* title,
                                       struct weston_desktop_surface** desktop_surface);

/* Prints one answer line (a format with one %s) on standard output, where the test reads it. */
void test_say(const char* format, const char* text);

/* Takes the option that begins with `prefix` out of weston's arguments, which must hold no
 * option that nobody took: what follows the prefix ("" for a flag), or null without it. */
const char* test_take_option(int* argc, char* argv[], const char* prefix);

/* A client's bind of a global whose object keeps no state of its own: the object with
 * `implementation`, or the client told that memory ran out. */
void test_bind_stateless(struct wl_client* client, const struct wl_interface* interface,
                         uint32_t version, uint32_t id, const void* implementation);

/* Takes the part's option out of the arguments weston has left (as test_seat.c takes its own)
 * and makes the part's global when the option is there: 0, or -1 when it cannot. */
int test_scale_init(struct weston_compositor* compositor, int* argc, char* argv[]);
int test_text_input_init(struct weston_compositor* compositor, struct weston_seat* seat, int* argc,
                         char* argv[]);
int test_activation_init(struct weston_compositor* compositor, struct weston_seat* seat, int* argc,
                         char* argv[]);

/* Runs the command line when it is the part's: true when it was (and was answered). */
bool test_scale_command(struct weston_compositor* compositor, const char* line);
bool test_text_input_command(const char* line);
bool test_activation_command(const char* line);

/* The seat has delivered input of this kind ("key press", "key release", "button": a press)
 * with the serials after `after` up to `last` (the display's serial before and after). */
void test_activation_note_input(const char* kind, uint32_t after, uint32_t last);
