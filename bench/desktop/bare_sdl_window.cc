// bare_sdl_window: the floor for an SDL2 program on X: one 728x413 window titled
// "bench-sdl", filled in software with four colour bands and shown, then waiting for its end.
// The desktop benchmark starts it beside varnelo to tell SDL's own start-up from ours.
#include <SDL2/SDL.h>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    SDL_Log("bare_sdl_window: %s", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("bench-sdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 728, 413, 0);
  if (window == nullptr) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  const Uint32 colours[] = {
      SDL_MapRGB(surface->format, 212, 208, 200), SDL_MapRGB(surface->format, 10, 36, 106),
      SDL_MapRGB(surface->format, 255, 255, 255), SDL_MapRGB(surface->format, 0, 0, 0)};
  for (int band = 0; band < 4; ++band) {
    SDL_Rect r{0, band * 104, 728, 104};
    SDL_FillRect(surface, &r, colours[band]);
  }
  SDL_UpdateWindowSurface(window);
  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      SDL_UpdateWindowSurface(window);
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
