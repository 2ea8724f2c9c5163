// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and reports, as the X server saw it, when it first drew
// into a top-level window: the time from just before the start to the
// first DAMAGE event on a window the program mapped on the root.
//
//   first_damage OUT PROGRAM [ARG...]
//
// OUT gets "pid N" once the program runs and "paint MS" (milliseconds,
// fractional) at its first drawing. The program then runs on; this helper
// waits for it, passes SIGTERM and SIGINT on, and exits with its status.
// A program that has not drawn within 20 s gets "paint -1".
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static pid_t g_child = -1;

static void Forward(int sig) {
  if (g_child > 0) kill(g_child, sig);
}

static double NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void Note(const char* path, const char* line) {
  FILE* f = fopen(path, "a");
  if (!f) return;
  fputs(line, f);
  fclose(f);
}

// Errors for windows that went before we asked about them are expected.
static int IgnoreErrors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: first_damage OUT PROGRAM [ARG...]\n");
    return 2;
  }
  const char* out = argv[1];
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "first_damage: no X display\n");
    return 2;
  }
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
    fprintf(stderr, "first_damage: the X server has no DAMAGE extension\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(dpy);
  // Every window made on the root is watched from its creation, so no
  // drawing after its mapping can come before the watch.
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);

  const double start = NowMs();
  g_child = fork();
  if (g_child < 0) {
    perror("first_damage: fork");
    return 2;
  }
  if (g_child == 0) {
    close(ConnectionNumber(dpy));
    execvp(argv[2], argv + 2);
    perror("first_damage: exec");
    _exit(127);
  }
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = Forward;
  sigaction(SIGTERM, &sa, NULL);
  sigaction(SIGINT, &sa, NULL);
  char line[64];
  snprintf(line, sizeof line, "pid %ld\n", (long)g_child);
  Note(out, line);

  // Windows mapped on the root; drawing counts only once one is mapped
  // (the background the server paints at the mapping is not the program's).
  Window mapped[64];
  int nMapped = 0;
  double paint = -1;
  int childDone = 0, status = 0;
  while (paint < 0 && NowMs() - start < 20000) {
    if (waitpid(g_child, &status, WNOHANG) == g_child) {
      childDone = 1;
      break;
    }
    while (XPending(dpy) && paint < 0) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type == CreateNotify && ev.xcreatewindow.parent == root) {
        XDamageCreate(dpy, ev.xcreatewindow.window, XDamageReportNonEmpty);
      } else if (ev.type == MapNotify && ev.xmap.event == root) {
        if (nMapped < 64) mapped[nMapped++] = ev.xmap.window;
      } else if (ev.type == damageEvent + XDamageNotify) {
        const XDamageNotifyEvent* d = (const XDamageNotifyEvent*)&ev;
        XDamageSubtract(dpy, d->damage, None, None);
        for (int i = 0; i < nMapped; ++i)
          if (mapped[i] == d->drawable && d->area.width > 1 && d->area.height > 1) paint = NowMs() - start;
      }
    }
    if (paint >= 0) break;
    struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
    poll(&p, 1, 5);
  }
  snprintf(line, sizeof line, "paint %.2f\n", paint >= 0 ? paint : -1.0);
  Note(out, line);
  XCloseDisplay(dpy);
  if (!childDone)
    while (waitpid(g_child, &status, 0) < 0 && errno == EINTR) {
    }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
