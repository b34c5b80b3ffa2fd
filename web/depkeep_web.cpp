// depkeep for the page: the program's whole answer on a problem given as
// text, for JavaScript (embind). The page and its worker call answer() on
// the text area's contents, encoded in UTF-8 as a saved file would be.

#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <new>
#include <sstream>
#include <string>

#include "AdbException.h"
#include "Analysis.h"
#include "Explanation.h"
#include "JsonReport.h"
#include "Problem.h"

namespace depkeep {
namespace {

// The verdict, the report's last line, from ISO 8859-2 into UTF-8. The two
// verdicts use three letters beyond ASCII.
std::string verdict_in_utf8(const std::string& report) {
  std::string verdict;
  for (const char byte : report.substr(report.rfind('\n') + 1)) {
    switch (static_cast<unsigned char>(byte)) {
      case 0xE9:
        verdict += "\u00E9";
        break;  // é
      case 0xF5:
        verdict += "\u0151";
        break;  // ő
      case 0xFC:
        verdict += "\u00FC";
        break;  // ü
      default:
        verdict += byte;
    }
  }
  return verdict;
}

// The schemas as a JSON array of name lists, in file order: schema i stands
// on line i + 1. The JSON document names schemas by line only.
std::string schemas_json(const Problem& problem) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  const Decomposition& decomposition = *problem.decomposition;
  const NameTable& names = *decomposition.table();
  writer.StartArray();
  for (int i = 0; i < decomposition.count(); ++i) {
    writer.StartArray();
    for (const NameId id : decomposition.get(i).ids()) {
      const std::string_view name = names.name(id);
      writer.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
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

// {status: 0, verdict, explanation, json, schemas, report} for a problem,
// or {status, error} with what the program prints on standard error.
emscripten::val answer(const std::string& text) {
  try {
    const Problem problem = read_problem(text);
    const Analysis analysis = analyze(problem);
    std::ostringstream report;
    write_report(text, problem, analysis.preserved, report);
    std::ostringstream explanation;
    write_explanation(problem, analysis, explanation);
    std::ostringstream json;
    write_json(problem, analysis, json);

    emscripten::val result = emscripten::val::object();
    result.set("status", 0);
    result.set("verdict", verdict_in_utf8(report.str()));
    result.set("explanation", explanation.str());
    result.set("json", json.str());
    result.set("schemas", schemas_json(problem));
    result.set("report", bytes(report.str()));
    return result;
  } catch (const AdbException& error) {
    return failure(1, "Hiba tortent: \n" + error.getMessage());
  } catch (...) {
    return failure(3, "Ismeretlen hiba");
  }
}

}  // namespace
}  // namespace depkeep

EMSCRIPTEN_BINDINGS(depkeep) { emscripten::function("answer", &depkeep::answer); }
