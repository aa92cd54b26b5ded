// The floor a frame of the game is measured against: a bare SDL + GL window that draws one opaque
// full-screen textured quad per frame, vsync off, and nothing else. Whatever the game costs above
// this at the same size is ours (or the pixels we ask the driver to fill).
//
//   wrendal-floor [--size WxH] [--frames N] [--headless]
//
// Prints one line: frames, wall seconds, process CPU seconds (every thread, the driver's too),
// CPU ms per frame and fps. --headless draws offscreen, as the game's --headless does.
#include <SDL.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

GLuint compile(GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "wrendal-floor: shader: %s\n", log);
    std::exit(1);
  }
  return s;
}

int usage() {
  std::fprintf(stderr, "usage: wrendal-floor [--size WxH] [--frames N] [--headless]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int w = 1280, h = 720;
  long frames = 600;
  bool headless = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384) return usage();
    } else if (a == "--frames" && i + 1 < argc) {
      frames = std::strtol(argv[++i], nullptr, 10);
      if (frames <= 0) return usage();
    } else if (a == "--headless") {
      headless = true;
    } else {
      return usage();
    }
  }
  if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "wrendal-floor: SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_Window* win = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_OPENGL);
  if (!win) {
    std::fprintf(stderr, "wrendal-floor: SDL_CreateWindow: %s\n", SDL_GetError());
    return 1;
  }
  // the same contexts the game asks for, in the same order
  SDL_GLContext ctx = nullptr;
  const int tries[][3] = {{SDL_GL_CONTEXT_PROFILE_ES, 2, 0}, {SDL_GL_CONTEXT_PROFILE_COMPATIBILITY, 2, 1}};
  for (const auto& t : tries) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, t[0]);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, t[1]);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, t[2]);
    if ((ctx = SDL_GL_CreateContext(win))) break;
  }
  if (!ctx || SDL_GL_MakeCurrent(win, ctx) != 0) {
    std::fprintf(stderr, "wrendal-floor: no GL context: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);

  const char* vs =
      "attribute vec2 a_pos;\n"
      "varying vec2 v_uv;\n"
      "void main() { v_uv = a_pos * 0.5 + 0.5; gl_Position = vec4(a_pos, 0.0, 1.0); }\n";
  const char* fs =
      "precision mediump float;\n"
      "varying vec2 v_uv;\n"
      "uniform sampler2D u_tex;\n"
      "void main() { gl_FragColor = texture2D(u_tex, v_uv); }\n";
  GLuint prog = glCreateProgram();
  glAttachShader(prog, compile(GL_VERTEX_SHADER, vs));
  glAttachShader(prog, compile(GL_FRAGMENT_SHADER, fs));
  glBindAttribLocation(prog, 0, "a_pos");
  glLinkProgram(prog);
  glUseProgram(prog);
  glUniform1i(glGetUniformLocation(prog, "u_tex"), 0);

  // a 512 x 512 picture with some detail, stretched over the screen with bilinear filtering
  const int tw = 512;
  std::vector<unsigned char> px(size_t(tw) * tw * 4);
  for (int y = 0; y < tw; ++y)
    for (int x = 0; x < tw; ++x) {
      unsigned char* p = &px[(size_t(y) * tw + x) * 4];
      p[0] = (unsigned char)(x ^ y);
      p[1] = (unsigned char)(x * 3 + y);
      p[2] = (unsigned char)(y * 2);
      p[3] = 255;
    }
  GLuint tex;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, tw, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  GLuint vbo;
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glDisable(GL_BLEND);
  glViewport(0, 0, w, h);

  const double cpu0 = cpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  long drawn = 0;
  bool quit = false;
  while (drawn < frames && !quit) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) quit = true;
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(win);
    // An offscreen swap sends nothing to the driver, which would then keep every frame's quad in one
    // batch and fill only the last; a window's swap flushes, and so does this, so each frame is filled.
    glFlush();
    ++drawn;
  }
  glFinish();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = cpuSeconds() - cpu0;
  std::printf("frames %ld wall_s %.3f cpu_s %.3f cpu_ms_per_frame %.3f fps %.1f\n", drawn, wall, cpu,
              drawn ? cpu * 1000 / double(drawn) : 0.0, wall > 0 ? double(drawn) / wall : 0.0);
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
