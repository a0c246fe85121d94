// drovane-sim on a script of 1,000 games played to their end (about 92,000
// ticks and 113,000 JSON lines), its output thrown away, beside its anchor:
//   Sim          the drovane-sim program, started and run to the end;
//   PrintfLines  the anchor: the same lines printed by this program from
//                their values, printf's "%.17g" and "%" PRId64 for each
//                number, the text between as it is (the plainest program
//                that prints what drovane-sim prints, without the game);
//   SameLines    the very bytes, written one fwrite a line (what the output
//                alone costs).
// Each counts ticks a second of the simulated run; Sim / PrintfLines is the
// figure the README gives, since it holds whatever the machine's speed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The script and the lines drovane-sim prints for it, made once in a folder
// of our own that is removed at exit.
// A line cut into the text between its numbers and the numbers themselves.
struct Piece {
  std::string text;  // printed as it is, before the number
  enum { kNone, kInt, kDouble } kind = kNone;
  std::int64_t i = 0;
  double d = 0;
};

struct Run {
  std::string dir;
  std::string script;
  std::vector<std::string> lines;
  std::vector<std::vector<Piece>> pieces;
  long ticks = 0;
  bool ok = false;

  Run() = default;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  ~Run() {
    if (dir.empty()) return;
    for (const char* name : {"/games.txt", "/trace.jsonl", "/check.jsonl"})
      std::remove((dir + name).c_str());
    rmdir(dir.c_str());
  }
};

void PrintPieces(std::FILE* out, const std::vector<Piece>& pieces) {
  for (const Piece& p : pieces) {
    std::fputs(p.text.c_str(), out);
    if (p.kind == Piece::kInt)
      std::fprintf(out, "%" PRId64, p.i);
    else if (p.kind == Piece::kDouble)
      std::fprintf(out, "%.17g", p.d);
  }
}

// The line's numbers are those outside its strings that follow ':', '[' or ','.
std::vector<Piece> Cut(const std::string& line) {
  std::vector<Piece> out(1);
  bool inString = false;
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    const char before = i > 0 ? line[i - 1] : '\0';
    if (inString) {
      out.back().text += c;
      if (c == '\\' && i + 1 < line.size())
        out.back().text += line[++i];
      else if (c == '"')
        inString = false;
      ++i;
    } else if (c == '"') {
      inString = true;
      out.back().text += c;
      ++i;
    } else if ((c == '-' || (c >= '0' && c <= '9')) &&
               (before == ':' || before == '[' || before == ',')) {
      std::size_t end = i + 1;
      while (end < line.size() && std::strchr("0123456789.e+-", line[end]) != nullptr) ++end;
      const std::string number = line.substr(i, end - i);
      if (number.find_first_of(".e") != std::string::npos) {
        out.back().kind = Piece::kDouble;
        out.back().d = std::strtod(number.c_str(), nullptr);
      } else {
        out.back().kind = Piece::kInt;
        out.back().i = std::strtoll(number.c_str(), nullptr, 10);
      }
      out.emplace_back();
      i = end;
    } else {
      out.back().text += c;
      ++i;
    }
  }
  return out;
}

// drovane-sim SCRIPT with its standard output on `out` (a path); its exit code,
// or -1.
int RunSim(const std::string& script, const char* out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  char* argv[] = {const_cast<char*>(DROVANE_SIM), const_cast<char*>(script.c_str()), nullptr};
  pid_t pid = 0;
  const int r = posix_spawn(&pid, DROVANE_SIM, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (r != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void Make(Run& r) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/drovane-bench-sim-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return;
  r.dir = pattern;
  r.script = r.dir + "/games.txt";
  std::FILE* f = std::fopen(r.script.c_str(), "w");
  if (f == nullptr) return;
  // Each game: the Enter key, the ship held to one side, twenty seconds
  // (every game ends before that and the results screen then waits).
  std::fputs("init\n", f);
  for (int i = 0; i < 1000; ++i)
    std::fprintf(f, "enter\nkeys %s\nwait 20000\n", i % 2 ? "L" : "RU");
  std::fclose(f);
  const std::string trace = r.dir + "/trace.jsonl";
  if (RunSim(r.script, trace.c_str()) != 0) return;
  std::FILE* in = std::fopen(trace.c_str(), "r");
  if (in == nullptr) return;
  char* line = nullptr;
  std::size_t cap = 0;
  ssize_t n = 0;
  while ((n = getline(&line, &cap, in)) > 0) {
    r.lines.emplace_back(line, static_cast<std::size_t>(n));
    if (r.lines.back().find("\"event\":\"tick\"") != std::string::npos) ++r.ticks;
  }
  std::free(line);
  std::fclose(in);
  std::remove(trace.c_str());
  // The anchor must print the very same bytes.
  const std::string check = r.dir + "/check.jsonl";
  std::FILE* again = std::fopen(check.c_str(), "w+");
  if (again == nullptr) return;
  std::string all, printed;
  for (const std::string& l : r.lines) {
    r.pieces.push_back(Cut(l));
    PrintPieces(again, r.pieces.back());
    all += l;
  }
  std::rewind(again);
  printed.resize(all.size() + 1);
  printed.resize(std::fread(printed.data(), 1, printed.size(), again));
  std::fclose(again);
  std::remove(check.c_str());
  if (printed != all) {
    std::fprintf(stderr, "bench_sim: the anchor does not print drovane-sim's lines\n");
    return;
  }
  r.ok = r.ticks > 0;
  return;
}

Run& TheRun() {
  static Run run;
  static const bool made = (Make(run), true);
  (void)made;
  return run;
}

void Sim(benchmark::State& state) {
  const Run& run = TheRun();
  if (!run.ok) return state.SkipWithError("drovane-sim did not run");
  for (auto _ : state) {
    if (RunSim(run.script, "/dev/null") != 0) return state.SkipWithError("drovane-sim failed");
  }
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(run.ticks),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(Sim)->Unit(benchmark::kMillisecond)->UseRealTime();

// PrintfLines, or without `formatted` SameLines.
void Print(benchmark::State& state, bool formatted) {
  const Run& run = TheRun();
  if (!run.ok) return state.SkipWithError("drovane-sim did not run");
  std::FILE* out = std::fopen("/dev/null", "w");
  if (out == nullptr) return state.SkipWithError("no /dev/null");
  for (auto _ : state) {
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
      if (formatted)
        PrintPieces(out, run.pieces[i]);
      else
        std::fwrite(run.lines[i].data(), 1, run.lines[i].size(), out);
    }
    std::fflush(out);
  }
  std::fclose(out);
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(run.ticks),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void PrintfLines(benchmark::State& state) { Print(state, true); }
BENCHMARK(PrintfLines)->Unit(benchmark::kMillisecond)->UseRealTime();
void SameLines(benchmark::State& state) { Print(state, false); }
BENCHMARK(SameLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
