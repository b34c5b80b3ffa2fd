/*
 * Writes the analysis as one JSON document: the overall verdict, then an entry for each dependency
 * in file order. Data goes from JsonWriter through RapidJSON's writer into JsonSink, which gathers
 * single characters and passes them to the stream in blocks. The entries of the analysis are
 * matched to the dependencies by index.
 */
#include "JsonReport.h"

#include <rapidjson/writer.h>

#include <string>
#include <vector>

#include "NameText.h"

namespace depkeep {

namespace {

// RapidJSON's output stream over a std::ostream, through a buffer of its
// own: the writer puts one character at a time.
class JsonSink {
 public:
  using Ch = char;

  explicit JsonSink(std::ostream& out) : out_(out) { buffer_.reserve(kSize); }

  void Put(char c) {
    buffer_.push_back(c);
    if (buffer_.size() == kSize) Flush();
  }
  // Passes the block on to out_ without flushing out_ itself.
  void Flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kSize = 1 << 16;
  std::ostream& out_;
  std::string buffer_;
};

class JsonWriter {
 public:
  JsonWriter(const Problem& problem, std::ostream& out)
      : problem_(problem), names_(*problem.dependencies->table()), sink_(out), writer_(sink_) {}

  void write(const Analysis& analysis) {
    writer_.StartObject();
    writer_.Key("preserved");
    writer_.Bool(analysis.preserved);
    writer_.Key("dependencies");
    writer_.StartArray();
    const Dependencies& dependencies = *problem_.dependencies;
    for (int i = 0; i < dependencies.count(); ++i)
      writeDependency(i, analysis.dependencies[static_cast<std::size_t>(i)]);
    writer_.EndArray();
    writer_.EndObject();
    // The line feed bypasses the JSON writer, as it stands after the document. The flush must come
    // last, or the tail still in the buffer would be lost.
    sink_.Put('\n');
    sink_.Flush();
  }

 private:
  void name(NameId id) {
    const std::string_view text = names_.name(id);
    // Text that is already UTF-8 goes out without a copy; other names are converted first.
    if (is_utf8(text)) {
      writer_.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
      return;
    }
    // append_utf8 adds to the end, so the previous name must be cleared away. One buffer serves
    // all the names.
    scratch_.clear();
    append_utf8(text, scratch_);
    writer_.String(scratch_.data(), static_cast<rapidjson::SizeType>(scratch_.size()));
  }

  template <typename Ids>
  void names(const char* key, const Ids& ids) {
    writer_.Key(key);
    writer_.StartArray();
    for (NameId id : ids) name(id);
    writer_.EndArray();
  }

  void writeDependency(int i, const DependencyAccount& account) {
    const Dependency& dependency = problem_.dependencies->get(i);
    writer_.StartObject();
    writer_.Key("line");
    writer_.Int64(problem_.dependencies->lineNumber(i));
    names("left", dependency.left().ids());
    names("right", dependency.right().ids());
    writer_.Key("preserved");
    writer_.Bool(account.preserved);
    // The value of "preserved" tells a reader which keys follow: "steps" when true, "closure" and
    // "missing" when false.
    if (account.preserved) {
      writer_.Key("steps");
      writer_.StartArray();
      // The steps come from derivation(), not straight from account.steps, which is empty when one
      // schema holds the dependency.
      for (const ProofStep& step : derivation(problem_, account, i)) {
        writer_.StartObject();
        if (step.kind == ProofStep::Kind::kSchema) {
          writer_.Key("schema");
          // Schemas are numbered from 1, so index 0 is written as 1; dependencies are named by
          // their line number instead.
          writer_.Int64(step.index + 1LL);
        } else {
          writer_.Key("dependency");
          writer_.Int64(problem_.dependencies->lineNumber(step.index));
        }
        names("adds", step.adds);
        writer_.EndObject();
      }
      writer_.EndArray();
    } else {
      names("closure", account.closure);
      names("missing", account.missing);
    }
    writer_.EndObject();
  }

  const Problem& problem_;
  const NameTable& names_;
  // sink_ must be declared before writer_: members are built in this order, and the writer is
  // given the sink.
  JsonSink sink_;
  rapidjson::Writer<JsonSink> writer_;
  std::string scratch_;
};

}  // namespace

void write_json(const Problem& problem, const Analysis& analysis, std::ostream& out) {
  JsonWriter(problem, out).write(analysis);
}

}  // namespace depkeep
