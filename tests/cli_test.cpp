// End to end: runs the built depkeep on problem files in a temporary folder
// and checks the report's bytes, standard error and exit status.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "folder_test.h"
#include "program_runner.h"

namespace depkeep {
namespace {

using namespace std::string_literals;

// These are single bytes of ISO 8859-2, as the report carries them: \xFC, \xF5 and \xE9 are each
// one character, so the verdict is 12 bytes long. No hex digit follows an escape, which would
// otherwise be swallowed into it. The verdict has no line feed after it, and the comparisons below
// depend on that.
const std::string kPreserved = "f\xFCgg\xF5s\xE9g\xF5rz\xF5";
// Built from kPreserved while the program starts, so it must stay below it in this file;
// kLostReport further down relies on the same order.
const std::string kNotPreserved = "nem " + kPreserved;

using Outcome = ProgramOutcome;

class CliTest : public FolderTest {
 protected:
  // Runs depkeep with `args` in the test's folder; `input` becomes its
  // standard input when set; `memoryLimit` caps its address space when set.
  Outcome run(const std::vector<std::string>& args, const std::string& input = "",
              rlim_t memoryLimit = 0) const {
    ProgramOptions options;
    // An empty `input` means "not set", so a test cannot hand the program an empty standard input
    // through this helper.
    if (!input.empty()) options.input = input;
    // Read at the time of the call: a test that redirects standard output has to set output_
    // before run().
    options.output = output_;
    options.memoryLimit = memoryLimit;
    options.folder = dir_;
    return run_program(DEPKEEP_BINARY, args, options);
  }

  std::string output_;  // where standard output goes, when not to a file of the test's
};

// The frame around a described failure, with a space before the first line feed. Two messages come
// without it: the bare usage text for too few paths, and "Ismeretlen hiba", which goes with status
// 3.
std::string failure(const std::string& message) { return "Hiba tortent: \n" + message + "\n"; }

TEST_F(CliTest, ReportEchoesTheProblemThenTheVerdict) {
  // Each report is the problem's lines, each ended by a line feed, then two more line feeds and
  // the verdict. In the first case C -> A is preserved though no schema holds both names: from C,
  // (B, C) adds B because C's closure is all three names, and (A, B) then adds A. In the second, B
  // -> C is lost: (A, B) adds nothing to B, and (A, C) shares no name with it. In the "A\rB" case
  // the carriage return inside the line does not separate names, so no schema holds A and B.
  const struct {
    std::string problem;
    std::string report;
  } cases[] = {
      {"(A, B)\n(B, C)\n\nA -> B\nB -> C\nC -> A\n",
       "(A, B)\n(B, C)\n\nA -> B\nB -> C\nC -> A\n\n\n" + kPreserved},
      {"(A, B)\n(A, C)\n\nA -> B\nB -> C\n",
       "(A, B)\n(A, C)\n\nA -> B\nB -> C\n\n\n" + kNotPreserved},
      {"", "\n\n" + kPreserved},
      {"A B\nC", "A B\nC\n\n\n" + kPreserved},  // no line feed after the last line
      {"A B\r\n\r\nA -> B\r\n", "A B\n\nA -> B\n\n\n" + kPreserved},
      {"A\rB\n\nA -> B\r", "A\rB\n\nA -> B\r\n\n\n" + kNotPreserved},
      // A carriage return that ends the file ends the line: the name is B.
      {"(A, B)\n\nA -> B\r", "(A, B)\n\nA -> B\r\n\n\n" + kPreserved},
      {"(\xE1, b\0c)\n\n\xE1 -> b\0c\n"s, "(\xE1, b\0c)\n\n\xE1 -> b\0c\n\n\n"s + kPreserved},
      // Empty lines in the dependency section are echoed and skipped.
      {"(A)\n\n\nA -> A\n\n", "(A)\n\n\nA -> A\n\n\n\n" + kPreserved},
  };
  for (const auto& c : cases) {
    const std::string problem = write("problem.txt", c.problem);
    // Arguments past the second path must be ignored. The cases share one report file, so a
    // shorter report after a longer one also shows that old content is replaced, not overwritten
    // in part.
    const Outcome outcome = run({problem, path("report.txt"), "ignored", "extra"});
    EXPECT_EQ(outcome.status, 0) << c.problem;
    EXPECT_EQ(outcome.errors, "") << c.problem;
    EXPECT_EQ(read(path("report.txt")), c.report) << c.problem;
  }
}

TEST_F(CliTest, UsageWithFewerThanTwoArguments) {
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{path("p.txt")}}) {
    const Outcome outcome = run(args);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.errors, "Hasznalat: depkeep <input_file> <output_file>\n");
  }
  // The lone argument named a file that was not there, and the run must not have created it.
  EXPECT_FALSE(exists(path("p.txt")));
}

TEST_F(CliTest, FailuresLeaveTheReportAlone) {
  const std::string good = write("good.txt", "(A, B)\n\nA -> B\n");
  mkdir(path("dir").c_str(), 0755);
  const struct {
    std::string problem;
    std::string report;
    std::string errors;
  } cases[] = {
      {path("missing.txt"), path("report.txt"),
       failure("Hiba a fajl megnyitasa soran: " + path("missing.txt"))},
      {good, path("no/such/folder/report.txt"),
       failure("Hiba a fajl megnyitasa soran: " + path("no/such/folder/report.txt"))},
      {good, path("dir"), failure("Hiba a fajl megnyitasa soran: " + path("dir"))},
      {path("dir"), path("report.txt"), failure("Hiba a fajl olvasasa soran: " + path("dir"))},
      {good, "", failure("Hiba a fajl megnyitasa soran: ")},
      {write("arrowless.txt", "(A, B)\n\nA -> B\nA B\n"), path("report.txt"),
       failure("Hianyzo \"->\" a(z) 4. sorban: A B")},
  };
  for (const auto& c : cases) {
    // Each failure runs once without a report and once over an old one: the first must not create
    // report.txt, the second must keep its bytes. This holds too for the cases whose report path
    // is another one.
    for (bool reportExists : {false, true}) {
      std::remove(path("report.txt").c_str());
      if (reportExists) write("report.txt", "old report");
      const Outcome outcome = run({c.problem, c.report});
      EXPECT_EQ(outcome.status, 1) << c.problem << " " << c.report;
      EXPECT_EQ(outcome.errors, c.errors);
      EXPECT_EQ(exists(path("report.txt")), reportExists) << c.problem << " " << c.report;
      if (reportExists) {
        EXPECT_EQ(read(path("report.txt")), "old report");
      }
    }
  }
}

TEST_F(CliTest, UnwritableReportIsAFailure) {
  // /dev/full opens normally and refuses the data with "no space left", so this reaches the write
  // failure, not the open failure tested above.
  const Outcome outcome = run({write("p.txt", "(A, B)\n\nA -> B\n"), "/dev/full"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.errors, failure("Hiba a fajl irasa soran: /dev/full"));
}

TEST_F(CliTest, ReportMayReplaceTheProblem) {
  const std::string problem = write("p.txt", "(A, B)\n\nA -> B\n");
  // Both paths are the same file, so the problem has to be read in full before the report replaces
  // it; otherwise the echo would be cut short or empty.
  const Outcome outcome = run({problem, problem});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(read(problem), "(A, B)\n\nA -> B\n\n\n" + kPreserved);
}

TEST_F(CliTest, ProblemFromAPipe) {
  const std::string problem = write("p.txt", "(A, B)\n(A, C)\n\nB -> C\n");
  // The problem arrives on standard input but is named by a path, so the program needs no special
  // argument for it.
  const Outcome outcome = run({"/dev/stdin", path("report.txt")}, problem);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(read(path("report.txt")), "(A, B)\n(A, C)\n\nB -> C\n\n\n" + kNotPreserved);
}

TEST_F(CliTest, ProblemFromANamedPipe) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a named pipe for writing blocks until a reader opens it, so the writer has to be
  // another process; writing here before run() would wait forever.
  const pid_t writer = fork();
  if (writer == 0) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes it.
    // That must happen before _exit, which flushes nothing, and the close is what gives the reader
    // its end of file.
    std::ofstream(fifo, std::ios::binary) << "(A, B)\n\nA -> B\n";
    // _exit rather than exit, so that the child does not run the test process's exit handlers or
    // print its buffered output a second time.
    _exit(0);
  }
  const Outcome outcome = run({fifo, path("report.txt")});
  // Reaps the child. It comes after run() because the child cannot finish until the program has
  // opened the pipe.
  waitpid(writer, nullptr, 0);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(read(path("report.txt")), "(A, B)\n\nA -> B\n\n\n" + kPreserved);
}

TEST_F(CliTest, LargeInputsEchoExactly) {
  // One line of ten megabytes: a schema of 1.25 million names.
  std::string wide;
  // Stops at the first name that brings the line to 10 MiB (10485760 bytes) or more. The line ends
  // in ", ", so a separator with no name after it must be echoed as well.
  for (int i = 0; wide.size() < (10u << 20); ++i) wide += "n" + std::to_string(i) + ", ";
  // A million lines: dependencies, every one inside the schema.
  std::string tall = wide + "\n\n";
  // The left side runs through n0 to n999 and the right through n0 to n996, so the pairs drift
  // apart: i = 996 gives n996 -> n996, i = 997 gives n997 -> n0, i = 1000 gives n0 -> n3. All
  // these names are among the first thousand of `wide`, which makes the verdict "preserved".
  for (int i = 0; i < 1000000; ++i)
    tall += "n" + std::to_string(i % 1000) + " -> n" + std::to_string(i % 997) + "\n";
  const struct {
    std::string problem;
    std::string echo;
  } cases[] = {
      {wide, wide + "\n"},  // no line feed after it
      {tall, tall},
  };
  for (const auto& c : cases) {
    const Outcome outcome = run({write("big.txt", c.problem), path("report.txt")});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.errors, "");
    const std::string report = read(path("report.txt"));
    // The two ones are the line feeds between echo and verdict. The size is compared first because
    // it gives a short, readable failure.
    EXPECT_EQ(report.size(), c.echo.size() + 1 + 1 + kPreserved.size());
    // EXPECT_TRUE on purpose: EXPECT_EQ would print both strings, many megabytes each, when they
    // differ.
    EXPECT_TRUE(report == c.echo + "\n\n" + kPreserved);
  }
}

TEST_F(CliTest, OtherFailuresAreUnknownFailures) {
#if defined(__SANITIZE_ADDRESS__)
  // GTEST_SKIP returns from the test, so nothing below runs in such a build. GCC announces the
  // sanitizer by this macro, clang by __has_feature.
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit";
#endif
#endif
  // Out of memory while reading: a 64 MiB problem under a 48 MiB limit.
  std::string line(1 << 20, 'x');
  line += '\n';
  std::ofstream big(path("big.txt"), std::ios::binary);
  for (int i = 0; i < 64; ++i) big << line;
  // Closed before the run so that the last buffered bytes are on disk. The file is 64 times
  // 1048577 bytes, 67108928 in all, against a limit of 50331648, so its content cannot fit in the
  // address space at once.
  big.close();
  const Outcome outcome = run({path("big.txt"), path("report.txt")}, "", 48u << 20);
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.errors, "Ismeretlen hiba\n");
  EXPECT_FALSE(exists(path("report.txt")));
}

// Its lines are numbered 1 to 5 with the empty line as 3, so the dependencies are 4 and 5. A -> B
// lies in the first schema; B -> C lies in neither and is lost.
const char kLostProblem[] = "(A, B)\n(A, C)\n\nA -> B\nB -> C\n";
const std::string kLostReport = "(A, B)\n(A, C)\n\nA -> B\nB -> C\n\n\n" + kNotPreserved;

TEST_F(CliTest, OptionsAddTheAccountOnStandardOutputWhereverTheyStand) {
  const std::string problem = write("p.txt", kLostProblem);
  const std::string report = path("report.txt");
  const std::string json =
      "{\"format\":5,\"preserved\":false,\"dependencies\":["
      "{\"line\":4,\"left\":[\"A\"],\"right\":[\"B\"],\"preserved\":true,"
      "\"steps\":[{\"schema\":1,\"adds\":[\"B\"]}]},"
      "{\"line\":5,\"left\":[\"B\"],\"right\":[\"C\"],\"preserved\":false,"
      "\"closure\":[\"B\"],\"missing\":[\"C\"]}],"
      "\"lossless\":{\"lossless\":true,\"row\":1,\"steps\":["
      "{\"dependency\":4,\"rows\":[1,2],\"names\":[\"B\"]},"
      "{\"dependency\":5,\"rows\":[1,2],\"names\":[\"C\"]}]},"
      "\"universe\":{\"names\":";
  const struct {
    std::vector<std::string> args;
    std::string output;  // its start
  } cases[] = {
      {{problem, report}, ""},
      {{"--json", problem, report}, json},
      {{problem, report, "--json"}, json},
      {{problem, "--json", report, "ignored"}, json},
      {{"--explain", problem, report}, "Fuggosegek: 2; egy semaban: 1;"},
      {{problem, report, "ignored", "--explain"}, "Fuggosegek: 2;"},
      {{"--json", "--", "p.txt", "report.txt"}, json},
  };
  for (const auto& c : cases) {
    std::remove(report.c_str());
    const Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, 0) << c.args[0];
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(read(report), kLostReport);
    EXPECT_EQ(outcome.output.substr(0, c.output.size()), c.output) << c.args[0];
    if (c.output.empty()) {
      EXPECT_EQ(outcome.output, "");
    }
  }
  // Past "--", a path may start with "-", and "--json" is a path.
  write("-p.txt", kLostProblem);
  EXPECT_EQ(run({"--", "-p.txt", "--json"}).status, 0);
  EXPECT_EQ(read(path("--json")), kLostReport);
}

TEST_F(CliTest, ExplanationNamesEachLostDependencyAndItsCounterexample) {
  const Outcome outcome = run({"--explain", write("p.txt", kLostProblem), path("r.txt")});
  EXPECT_NE(outcome.output.find("5. sor: B -> C -- ELVESZETT"), std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find("{B}"), std::string::npos);
  EXPECT_NE(outcome.output.find("| A | C |"), std::string::npos);  // the second schema's table
  EXPECT_NE(outcome.output.find("Veszteseg nelkuli osszekapcsolas: igen."), std::string::npos);
}

TEST_F(CliTest, WarningsJoinTheAccountButLeaveTheReportAndStatusAlone) {
  // BC glued, and a schema line with an arrow: the empty line is missing.
  for (const std::string text : {"(A, B, C)\n\nA -> BC\n", "(A, B)\nA -> B\n"}) {
    const std::string problem = write("p.txt", text);
    const Outcome plain = run({problem, path("plain.txt")});
    const std::string plainReport = read(path("plain.txt"));
    const Outcome json = run({"--json", problem, path("json.txt")});
    const Outcome explained = run({"--explain", problem, path("explained.txt")});
    // Without an option the same problem prints nothing on standard output, so the warnings show
    // up only in the account.
    EXPECT_EQ(plain.output, "");
    for (const Outcome* outcome : {&json, &explained}) EXPECT_EQ(outcome->status, plain.status);
    EXPECT_EQ(read(path("json.txt")), plainReport);
    EXPECT_EQ(read(path("explained.txt")), plainReport);
    EXPECT_NE(json.output.find(",\"warnings\":[{\"line\":"), std::string::npos) << json.output;
    // Before the summary and the answer.
    EXPECT_EQ(explained.output.rfind("Figyelmeztetesek", 0), 0u) << explained.output;
  }
}

TEST_F(CliTest, JsonLeavesOutDefaultsAndRefersToRepeatedLines) {
  // Line 2 repeats line 1 word for word; line 3 holds its names in another
  // order, which orders its keys, and line 4 has a key of its own.
  const std::string problem = write("p.txt", "(A, B)\n(A, B)\n(B, A)\n(A, C)\n\nA -> B\nB -> A\n");
  const Outcome json = run({"--json", problem, path("r.txt")});
  EXPECT_NE(
      json.output.find("\"schemas\":[{\"line\":1,\"keys\":[[\"A\"],[\"B\"]],\"normal_form\":"
                       "\"BCNF\"},{\"line\":2,\"as\":1},{\"line\":3,\"keys\":[[\"B\"],[\"A\"]],"
                       "\"normal_form\":\"BCNF\"},{\"line\":4,\"keys\":[[\"A\",\"C\"]],"
                       "\"normal_form\":\"BCNF\"}]"),
      std::string::npos)
      << json.output;
  EXPECT_EQ(json.output.find("\"keys_complete\":true"), std::string::npos) << json.output;
  EXPECT_EQ(json.output.find("\"violations\":{}"), std::string::npos) << json.output;
}

TEST_F(CliTest, KeysOptionLimitsTheKeysListed) {
  // Four keys: {A or B} with {C or D}.
  const std::string problem = write("p.txt", "(A, B, C, D)\n\nA -> B\nB -> A\nC -> D\nD -> C\n");
  const Outcome all = run({"--json", problem, path("r.txt")});
  // With no limit given, all four keys fit, so the account must not call the list incomplete.
  EXPECT_EQ(all.output.find("\"keys_complete\":false"), std::string::npos) << all.output;
  // The keys are AC, BC, AD and BD. A limit of 2 lists AC and BC and has to flag the cut; the
  // limit of 3 below is given after the paths, which must work equally.
  const Outcome cut = run({"--keys=2", "--json", problem, path("r.txt")});
  EXPECT_NE(cut.output.find("\"schemas\":[{\"line\":1,\"keys\":[[\"A\",\"C\"],[\"B\",\"C\"]],"
                            "\"keys_complete\":false,"),
            std::string::npos)
      << cut.output;
  const Outcome explained = run({"--explain", problem, path("r.txt"), "--keys=3"});
  EXPECT_NE(explained.output.find("  Kulcsok (3 felsorolva, de tobb is lehet; a korlat: --keys=N)"),
            std::string::npos)
      << explained.output;
}

TEST_F(CliTest, NamesAreUtf8InTheAccount) {
  // \xE1 alone is not UTF-8, and read as ISO 8859-2 it would be the UTF-8
  // "\u00e1" (C3 A1), so JSON keeps it apart as a lone surrogate; \xFF
  // meets no other name and is read as ISO 8859-2. The explanation reads
  // both as ISO 8859-2.
  const std::string problem = write("p.txt",
                                    "(\xE1, \xC5\x91, \xC3\xA1)\n(x\xC3\xA1\xFF)\n\n"
                                    "\xE1 -> \xC5\x91\n\xC3\xA1 -> x\xC3\xA1\xFF\n");
  const Outcome json = run({"--json", problem, path("r.txt")});
  for (const char* sides : {"\"left\":[\"\\uDCE1\"],\"right\":[\"\xC5\x91\"]",
                            "\"left\":[\"\xC3\xA1\"],\"right\":[\"x\xC4\x82\xC4\x84\xCB\x99\"]"})
    EXPECT_NE(json.output.find(sides), std::string::npos) << sides << "\n" << json.output;
  const Outcome explained = run({"--explain", problem, path("r.txt")});
  EXPECT_NE(explained.output.find("5. sor: \xC3\xA1 -> x\xC4\x82\xC4\x84\xCB\x99 -- ELVESZETT"),
            std::string::npos)
      << explained.output;
  // The design account writes its names the same way.
  EXPECT_NE(json.output.find("\"universe\":{\"names\":[\"\\uDCE1\",\"\xC5\x91\",\"\xC3\xA1\""),
            std::string::npos)
      << json.output;
}

TEST_F(CliTest, TheExplanationShowsControlCharactersInNamesEscaped) {
  // ESC, a C1 control in UTF-8 and in ISO 8859-2, DEL, and backslashes.
  const std::string problem = write("p.txt",
                                    "(A, B)\n\nA -> \x1B[2J\nA -> x\xC2\x9By\nA -> \x9B\xE1\n"
                                    "A -> \x7F\nA -> \\x1b\nA -> a\\\\b\n");
  const Outcome outcome = run({"--explain", problem, path("r.txt")});
  EXPECT_EQ(outcome.status, 0);
  // The backslash is doubled so that escapes stay unambiguous: the ESC byte shows as \x1b, while a
  // name spelled with the four characters \x1b shows as \\x1b. The name a\\b, with two
  // backslashes, shows four. The control 9B looks the same whether it came as C2 9B or as a single
  // byte.
  for (const char* shown : {"A -> \\x1b[2J --", "A -> x\\x9by --", "A -> \\x9b\xC3\xA1 --",
                            "A -> \\x7f --", "A -> \\\\x1b --", "A -> a\\\\\\\\b --"})
    EXPECT_NE(outcome.output.find(shown), std::string::npos) << shown << "\n" << outcome.output;
  // None of these bytes may reach the terminal raw. The search for 9B alone also hits it as the
  // last byte of some other UTF-8 character, so the explanation's own text must not contain such a
  // character here.
  for (const char* raw : {"\x1B", "\x7F", "\xC2\x9B", "\x9B"})
    EXPECT_EQ(outcome.output.find(raw), std::string::npos) << outcome.output;
}

// A problem of `schemas` schemas of two names and `lost` lost dependencies,
// each from a schema's name to a name of another schema.
std::string many_lost(int schemas, int lost) {
  // Dependency i goes from a(i mod schemas) to b((i + 1) mod schemas). With 20 schemas that is a0
  // -> b1 up to a19 -> b0, then the same twenty again, so larger counts consist of repeats. At
  // least two schemas are needed: with one, a0 -> b0 lies inside it and is not lost.
  std::string text;
  for (int j = 0; j < schemas; ++j)
    text += "(a" + std::to_string(j) + ", b" + std::to_string(j) + ")\n";
  text += "\n";
  for (int i = 0; i < lost; ++i)
    text += "a" + std::to_string(i % schemas) + " -> b" + std::to_string((i + 1) % schemas) + "\n";
  return text;
}

// A chain of n names missing its middle schema, with every dependency of
// the first name: the lost ones share their Z, which is half the chain.
std::string broken_chain(int n) {
  std::string text;
  for (int i = 1; i < n; ++i)
    if (i != n / 2) text += "A" + std::to_string(i) + " A" + std::to_string(i + 1) + "\n";
  text += "\n";
  for (int i = 1; i < n; ++i)
    text += "A" + std::to_string(i) + " -> A" + std::to_string(i + 1) + "\n";
  // Starts at 3 because the chain above already holds A1 -> A2.
  for (int j = 3; j <= n; ++j) text += "A1 -> A" + std::to_string(j) + "\n";
  return text;
}

// `n` schema lines of one name each, `name` followed by its number unless
// `name` is to be written alike on every line, and name1 -> B.
std::string one_name_schemas(int n, const std::string& name, bool numbered = false) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += name + (numbered ? std::to_string(i) : "") + "\n";
  return text + "\n" + name + (numbered ? "1" : "") + " -> B\n";
}

// `n` schemas (A, Bi), and A -> B1 ... Bn written three times: every row
// agrees with row 1 on A, and each step of the chase gives it one Bi.
std::string wide_right(int n) {
  std::string text, right;
  for (int i = 1; i <= n; ++i) {
    text += "A, B" + std::to_string(i) + "\n";
    right += " B" + std::to_string(i);
  }
  text += "\n";
  for (int copy = 0; copy < 3; ++copy) text += "A ->" + right + "\n";
  return text;
}

// `n` schemas (Ai, Ai+2) and the lost Ai -> Ai+1: each Z is every other
// name from Ai on, and shares none with the Z written just before it.
std::string skip_chain(int n) {
  std::string text, rules;
  for (int i = 1; i <= n; ++i) {
    text += "A" + std::to_string(i) + ", A" + std::to_string(i + 2) + "\n";
    rules += "A" + std::to_string(i) + " -> A" + std::to_string(i + 1) + "\n";
  }
  return text + "\n" + rules;
}

TEST_F(CliTest, TheAccountGrowsWithTheProblemNotWithItsSquare) {
  // At 4000 names the lossless join's tableau (a row a schema, a column a
  // name) is past its limit and left out.
  const struct {
    std::string option, problem;
  } cases[] = {
      {"--json", broken_chain(4000)},
      {"--explain", broken_chain(4000)},
      {"--explain", many_lost(20, 5000)},
      // Short schema lines, each of which the design account explains in a
      // few lines.
      {"--explain", one_name_schemas(200000, "A")},
      // A right side of every name, whose steps listed it whole.
      {"--json", wide_right(3000)},
      {"--explain", wide_right(3000)},
      {"--json", skip_chain(4000)},
  };
  for (const auto& c : cases) {
    const Outcome outcome = run({c.option, write("p.txt", c.problem), path("r.txt")});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_LT(outcome.output.size(), 20 * c.problem.size() + (1 << 20))
        << c.option << " " << c.problem.size();
  }
  // Past the first hundred lost dependencies, the explanation counts them.
  const Outcome explained = run({"--explain", write("p.txt", many_lost(20, 5000)), path("r.txt")});
  EXPECT_NE(explained.output.find("\nTovabbi 4900 elveszett fuggoseg (az elso 100 utan) itt nem "
                                  "szerepel: a teljes beszamolo: --json.\n"),
            std::string::npos);
  EXPECT_NE(explained.output.find("  ... es meg 16 sema, tablajuk ugyanigy kovetkezik Z-bol"),
            std::string::npos);
  // Past the first hundred schemas, so does the design account, and so
  // does the list of names outside each row's closure of a lossy join.
  const Outcome schemas =
      run({"--explain", write("p.txt", one_name_schemas(150, "A", true)), path("r.txt")});
  const std::string more =
      "Tovabbi 50 sema (az elso 100 utan) itt nem szerepel: a teljes "
      "beszamolo: --json.\n";
  EXPECT_NE(schemas.output.find("\n\n" + more), std::string::npos);
  EXPECT_NE(schemas.output.find("\n  " + more), std::string::npos);
  // The chase's steps stop after the first hundred, each dependency named
  // with at most 40 names a side.
  const Outcome chase = run({"--explain", write("p.txt", wide_right(3000)), path("r.txt")});
  EXPECT_NE(chase.output.find("\n  100. A -> B1, B2, "), std::string::npos) << chase.output;
  EXPECT_NE(chase.output.find(", B40, ... (3000 nev) (3002. sor): a(z) 1. sor es a(z) 101. sor"),
            std::string::npos);
  EXPECT_NE(chase.output.find("\n  ... es meg 2899 lepes (a teljes levezetes: --json).\n"),
            std::string::npos);
}

TEST_F(CliTest, HelpAndVersion) {
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Hasznalat: depkeep <input_file> <output_file>\n", 0), 0u);
  // The two spaces before and the one after pin down a whole option in the list; without the space
  // after it, "--" would match the start of any other option.
  for (const char* option : {"--explain", "--json", "--keys=N", "--help", "--version", "--"})
    EXPECT_NE(help.output.find(std::string("  ") + option + " "), std::string::npos) << option;
  // p.txt was never written, so status 0 also shows that --version does not go on to the paths
  // after it.
  const Outcome version = run({"--version", "p.txt", "r.txt"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("depkeep ", 0), 0u);
  EXPECT_FALSE(exists(path("r.txt")));
}

TEST_F(CliTest, BadOptionsTouchNothing) {
  const std::string problem = write("p.txt", kLostProblem);
  const std::string usage = "Hasznalat: depkeep <input_file> <output_file>";
  // Options do not count as paths, so "--json" with one path gets the bare usage text. The key
  // limits probe the edges: 0 and 1000000001 lie just outside the range, an empty value and a
  // leading plus sign are refused, and "--keys" without "=" is an unknown option, not a bad limit.
  const struct {
    std::vector<std::string> args;
    std::string errors;
  } cases[] = {
      {{"--bogus", problem, path("r.txt")}, failure("Ismeretlen kapcsolo: --bogus\n" + usage)},
      {{problem, path("r.txt"), "-x"}, failure("Ismeretlen kapcsolo: -x\n" + usage)},
      {{"--json", "--explain", problem, path("r.txt")},
       failure("A --explain es a --json kapcsolo egyutt nem hasznalhato\n" + usage)},
      {{"--json", problem}, usage + "\n"},
      {{"--keys=0", problem, path("r.txt")},
       failure("Hibas kulcskorlat: --keys=0 (1 es 1000000000 kozotti egesz szam kell)\n" + usage)},
      {{"--keys=", problem, path("r.txt")},
       failure("Hibas kulcskorlat: --keys= (1 es 1000000000 kozotti egesz szam kell)\n" + usage)},
      {{problem, path("r.txt"), "--keys=1000000001"},
       failure("Hibas kulcskorlat: --keys=1000000001 (1 es 1000000000 kozotti egesz szam kell)\n" +
               usage)},
      {{"--keys=+5", problem, path("r.txt")},
       failure("Hibas kulcskorlat: --keys=+5 (1 es 1000000000 kozotti egesz szam kell)\n" + usage)},
      {{"--keys", problem, path("r.txt")}, failure("Ismeretlen kapcsolo: --keys\n" + usage)},
  };
  for (const auto& c : cases) {
    const Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, 1) << c.args[0];
    EXPECT_EQ(outcome.errors, c.errors);
    EXPECT_EQ(outcome.output, "");
    EXPECT_FALSE(exists(path("r.txt")));
  }
}

TEST_F(CliTest, UnwritableStandardOutputIsAFailure) {
  output_ = "/dev/full";
  const Outcome outcome = run({"--json", write("p.txt", kLostProblem), path("r.txt")});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.errors, failure("Hiba a szabvanyos kimenet irasa soran"));
  // The report is whole even though the status is 1: a failure on standard output does not take it
  // back.
  EXPECT_EQ(read(path("r.txt")), kLostReport);
}

// A pipe whose reader has gone (`| head -c 10`) is a failure to write, with
// status 1, not an end by SIGPIPE.
TEST_F(CliTest, AClosedPipeIsAFailureToWrite) {
  const std::string problem = write("p.txt", kLostProblem);
  const struct {
    std::vector<std::string> args;
    std::string errors;
  } cases[] = {
      {{"--json", problem, path("r.txt")}, failure("Hiba a szabvanyos kimenet irasa soran")},
      {{"--explain", problem, path("r.txt")}, failure("Hiba a szabvanyos kimenet irasa soran")},
      {{problem, "/dev/stdout"}, failure("Hiba a fajl irasa soran: /dev/stdout")},
  };
  for (const auto& c : cases) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // The read end has to be closed before the program starts. While it is open anywhere, a short
    // account would fit in the pipe's buffer and the write would succeed.
    close(ends[0]);
    ProgramOptions options;
    // run() has no parameter for a descriptor, so this test calls run_program itself. No folder is
    // set, which is why the cases use path() and no bare names.
    options.outputDescriptor = ends[1];
    const Outcome outcome = run_program(DEPKEEP_BINARY, c.args, options);
    // Kept open until the program has ended, then closed so that the cases do not pile up
    // descriptors.
    close(ends[1]);
    EXPECT_EQ(outcome.status, 1) << c.args[0];
    EXPECT_EQ(outcome.errors, c.errors);
  }
}

TEST_F(CliTest, FailuresUnderEachOptionPrintNothingOnStandardOutput) {
  const std::string good = write("good.txt", kLostProblem);
  // The last case fixes an order: when the report cannot be written, no account may have been
  // printed, so the account has to wait for the report.
  const struct {
    std::string problem, report, errors;
  } cases[] = {
      {path("missing.txt"), path("r.txt"),
       failure("Hiba a fajl megnyitasa soran: " + path("missing.txt"))},
      {write("arrowless.txt", "(A, B)\n\nA B\n"), path("r.txt"),
       failure("Hianyzo \"->\" a(z) 3. sorban: A B")},
      {good, "/dev/full", failure("Hiba a fajl irasa soran: /dev/full")},
  };
  for (const char* option : {"--json", "--explain"}) {
    for (const auto& c : cases) {
      // The run without an option is the yardstick: an option must change neither the status nor
      // the message of a failure.
      const Outcome plain = run({c.problem, c.report});
      const Outcome outcome = run({c.problem, c.report, option});
      EXPECT_EQ(outcome.status, 1) << option << " " << c.problem;
      EXPECT_EQ(outcome.status, plain.status);
      EXPECT_EQ(outcome.errors, c.errors);
      EXPECT_EQ(outcome.errors, plain.errors);
      EXPECT_EQ(outcome.output, "");
    }
  }
}

}  // namespace
}  // namespace depkeep
