// depkeep for the page: the program's answers on a problem given as text,
// for JavaScript (embind). The page's worker calls verdict(), then
// certificates() (on a large problem certificatesBeforeDesign() and
// design()), and explanation() when it is read, on the text area's
// contents, encoded in UTF-8 as a saved file would be.

#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <sstream>
#include <string>

#include "analysis/Analysis.h"
#include "problem/Problem.h"
#include "problem/ProblemWarnings.h"
#include "report/DesignJson.h"
#include "report/Explanation.h"
#include "report/Failure.h"
#include "report/JsonNames.h"
#include "report/JsonReport.h"
#include "report/NameText.h"
#include "report/Report.h"
#include "report/TextStream.h"

namespace depkeep {
namespace {

// The verdict, the report's last line, from ISO 8859-2 into UTF-8.
std::string verdict_in_utf8(const std::string& report) {
  return to_utf8(report.substr(report.rfind('\n') + 1));
}

// The schemas as a JSON array of name lists, in file order: schema i stands
// on line i + 1. The JSON document names schemas by line only. Names are
// encoded as the JSON document encodes them, so that the page matches the
// two, and two names that read alike in ISO 8859-2 and UTF-8 stay distinct.
std::string schemas_json(const Problem& problem) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  const Decomposition& decomposition = *problem.decomposition;
  const EncodedNames names(*decomposition.table());
  writer.StartArray();
  for (int i = 0; i < decomposition.count(); ++i) {
    writer.StartArray();
    for (const NameId id : decomposition.ids(i)) {
      writer.RawValue(names.data(id), names.size(id), rapidjson::kStringType);
    }
    writer.EndArray();
  }
  writer.EndArray();
  return std::string(buffer.GetString(), buffer.GetSize());
}

emscripten::val bytes(const std::string& data) {
  // A copy: the view into the module's memory lasts only until it grows.
  const auto view = emscripten::typed_memory_view(data.size(), data.data());
  return emscripten::val::global("Uint8Array").new_(view);
}

// The program's exit status and message on standard error for a failure.
emscripten::val failure(int status, const std::string& message) {
  emscripten::val result = emscripten::val::object();
  result.set("status", status);
  result.set("error", message);
  return result;
}

// Runs `work` on the problem read from `text`: its result, or {status,
// error} with the exit status and what the program prints on standard
// error.
template <typename Work>
emscripten::val on_problem(const std::string& text, Work work) {
  try {
    const Problem problem = read_problem(text);
    emscripten::val result = emscripten::val::object();
    result.set("status", 0);
    work(problem, result);
    return result;
  } catch (...) {
    const FailureReport report = report_current_failure();
    return failure(report.status, report.message);
  }
}

// {status: 0, verdict, report, warnings}: the verdict in UTF-8, the
// report's bytes and the problem's warnings (a JSON array). On a large
// problem this comes well before the certificates.
emscripten::val verdict(const std::string& text) {
  return on_problem(text, [&text](const Problem& problem, emscripten::val& result) {
    std::ostringstream report;
    write_report(text, problem.decomposition->keeps(*problem.dependencies), report);
    result.set("verdict", verdict_in_utf8(report.str()));
    result.set("report", bytes(report.str()));
    result.set("warnings", warnings_json(problem_warnings(text, problem)));
  });
}

// The last problem decided, kept so that its design account and its
// explanation can be made later, on request, without deciding it again.
struct Accounted {
  std::string text;
  Problem problem;
  Analysis analysis;  // its design account made when `designed`
  std::vector<ProblemWarning> warnings;
  bool designed = false;
};
std::unique_ptr<Accounted> lastAccounted;

// The problem of `text` decided, with its design account when `designed`
// (every other part of the analysis is the same either way). Throws as
// read_problem() does.
const Accounted& accounted(const std::string& text, bool designed) {
  if (!lastAccounted || lastAccounted->text != text) {
    lastAccounted.reset();  // its memory first
    Problem problem = read_problem(text);
    Analysis analysis = analyze_before_design(problem);
    std::vector<ProblemWarning> warnings = problem_warnings(text, problem);
    lastAccounted = std::make_unique<Accounted>(
        Accounted{text, std::move(problem), std::move(analysis), std::move(warnings)});
  }
  if (designed && !lastAccounted->designed) {
    add_design(lastAccounted->problem, lastAccounted->analysis);
    lastAccounted->designed = true;
  }
  return *lastAccounted;
}

// Runs `work` on the problem of `text` decided, as on_problem().
template <typename Work>
emscripten::val on_accounted(const std::string& text, bool designed, Work work) {
  try {
    const Accounted& problem = accounted(text, designed);
    emscripten::val result = emscripten::val::object();
    result.set("status", 0);
    work(problem, result);
    return result;
  } catch (...) {
    lastAccounted.reset();
    const FailureReport report = report_current_failure();
    return failure(report.status, report.message);
  }
}

// The JSON document of `accounted` and its schemas' names into `result`.
void set_document(const Accounted& accounted, emscripten::val& result) {
  std::ostringstream json;
  write_json(accounted.problem, accounted.analysis, json, accounted.warnings);
  result.set("preserved", accounted.analysis.preserved);
  result.set("json", json.str());
  result.set("schemas", schemas_json(accounted.problem));
}

// {status: 0, preserved, json, schemas}: every dependency decided with its
// certificate, the lossless join and the design account, as --json writes
// them (with the problem's warnings), and the schemas' names.
emscripten::val certificates(const std::string& text) {
  return on_accounted(text, true, set_document);
}

// certificates() before the design account, which on large problems takes
// longer than the rest: the same, but the document's design members
// ("universe" to "repair") stand for an account not yet made, and are not
// to be read.
emscripten::val certificatesBeforeDesign(const std::string& text) {
  return on_accounted(text, false, set_document);
}

// {status: 0, design}: the design account, the members "universe" to
// "repair" of certificates()' document, as one JSON object.
emscripten::val design(const std::string& text) {
  return on_accounted(text, true, [](const Accounted& accounted, emscripten::val& result) {
    const EncodedNames names(*accounted.problem.decomposition->table());
    TextStream members;
    write_design_json(accounted.problem, accounted.analysis.design, names, members);
    // The members come each after a comma; the object starts without one.
    std::string object = "{";
    object += members.text().substr(1);
    object += '}';
    result.set("design", object);
  });
}

// {status: 0, explanation}: the account as --explain writes it; megabytes
// on large problems, so the page asks for it only when it is read.
emscripten::val explanation(const std::string& text) {
  return on_accounted(text, true, [](const Accounted& accounted, emscripten::val& result) {
    std::ostringstream explanation;
    write_explanation(accounted.problem, accounted.analysis, explanation, accounted.warnings);
    result.set("explanation", explanation.str());
  });
}

// certificates() and explanation() in one: {status: 0, preserved,
// explanation, json, schemas}.
emscripten::val account(const std::string& text) {
  emscripten::val result = certificates(text);
  if (result["status"].as<int>() == 0) result.set("explanation", explanation(text)["explanation"]);
  return result;
}

}  // namespace
}  // namespace depkeep

EMSCRIPTEN_BINDINGS(depkeep) {
  emscripten::function("verdict", &depkeep::verdict);
  emscripten::function("account", &depkeep::account);
  emscripten::function("certificates", &depkeep::certificates);
  emscripten::function("explanation", &depkeep::explanation);
  emscripten::function("certificatesBeforeDesign", &depkeep::certificatesBeforeDesign);
  emscripten::function("design", &depkeep::design);
}
