/*
 * A Windows program that ends at once with exit code 0.
 */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command, int show) {
  (void)instance, (void)previous, (void)command, (void)show;
  return 0;
}
