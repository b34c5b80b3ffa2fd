#include "report/JsonReport.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Epoch.h"
#include "report/DesignJson.h"
#include "report/JsonNames.h"
#include "report/NameText.h"

namespace depkeep {

namespace {

// RapidJSON's output stream over a std::ostream, through a buffer of its
// own: the writer puts one character at a time.
class JsonSink {
 public:
  using Ch = char;

  explicit JsonSink(std::ostream& out) : out_(out), buffer_(1 << 16) {}

  void Put(char c) {
    buffer_[used_++] = c;
    if (used_ == buffer_.size()) Flush();
  }
  // The writer reserves room before it puts a run of characters unchecked
  // (a long name may need more than the buffer holds).
  void Reserve(std::size_t count) {
    if (used_ + count < buffer_.size()) return;
    Flush();
    if (count >= buffer_.size()) buffer_.resize(count + 1);
  }
  void PutUnchecked(char c) { buffer_[used_++] = c; }
  void Flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(used_));
    used_ = 0;
  }

 private:
  std::ostream& out_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

// RapidJSON finds these by argument-dependent lookup, in preference to its
// generic forms, which check for a full buffer character by character.
inline void PutReserve(JsonSink& sink, std::size_t count) { sink.Reserve(count); }
inline void PutUnsafe(JsonSink& sink, char c) { sink.PutUnchecked(c); }

class JsonWriter {
 public:
  JsonWriter(const Problem& problem, std::ostream& out)
      : problem_(problem), names_(*problem.dependencies->table()), sink_(out), writer_(sink_) {}

  void write(const Analysis& analysis, const std::vector<ProblemWarning>& warnings) {
    writer_.StartObject();
    writer_.Key("format");
    writer_.Int(kFormat);
    writer_.Key("preserved");
    writer_.Bool(analysis.preserved);
    writer_.Key("dependencies");
    writer_.StartArray();
    const Dependencies& dependencies = *problem_.dependencies;
    for (int i = 0; i < dependencies.count(); ++i) {
      // Names are spread over memory: fetching those of the dependencies a
      // little ahead overlaps their cache misses.
      if (i + 16 < dependencies.count()) prefetchSides(i + 16);
      if (i + 8 < dependencies.count()) prefetchNames(i + 8);
      writeDependency(i, analysis.dependencies[static_cast<std::size_t>(i)]);
    }
    writer_.EndArray();
    writer_.Key("lossless");
    writeLossless(analysis.lossless);
    for (const JsonMember& member : design_json(problem_, analysis.design, names_)) {
      writer_.Key(member.key);
      writer_.RawValue(member.value.data(), member.value.size(), rapidjson::kObjectType);
    }
    writeWarnings(warnings);
    writer_.EndObject();
    sink_.Put('\n');
    sink_.Flush();
  }

 private:
  void prefetchSides(int i) const { __builtin_prefetch(problem_.dependencies->leftIds(i).begin()); }
  void prefetchNames(int i) const {
    const Dependencies& dependencies = *problem_.dependencies;
    for (IdSpan side : {dependencies.leftIds(i), dependencies.rightIds(i)})
      for (NameId id : side) __builtin_prefetch(names_.data(id));
  }

  void name(NameId id) {
    writer_.RawValue(names_.data(id), names_.size(id), rapidjson::kStringType);
  }

  template <typename Ids>
  void names(const char* key, const Ids& ids) {
    writer_.Key(key);
    writer_.StartArray();
    for (NameId id : ids) name(id);
    writer_.EndArray();
  }

  void writeDependency(int i, const DependencyAccount& account) {
    writer_.StartObject();
    writer_.Key("line");
    writer_.Int64(problem_.dependencies->lineNumber(i));
    names("left", problem_.dependencies->leftIds(i));
    names("right", problem_.dependencies->rightIds(i));
    writer_.Key("preserved");
    writer_.Bool(account.preserved);
    if (account.preserved) {
      writer_.Key("steps");
      writer_.StartArray();
      for (const ProofStep& step : derivation(problem_, account, i)) {
        writer_.StartObject();
        if (step.kind == ProofStep::Kind::kSchema) {
          writer_.Key("schema");
          writer_.Int64(step.index + 1LL);
        } else {
          writer_.Key(step.kind == ProofStep::Kind::kDependency ? "dependency" : "derivation");
          writer_.Int64(problem_.dependencies->lineNumber(step.index));
          if (step.from > 0) {
            writer_.Key("from");
            writer_.Int(step.from);
          }
        }
        names("adds", step.adds);
        writer_.EndObject();
      }
      writer_.EndArray();
    } else {
      closure(i, *account.closure);
      names("missing", account.missing);
    }
    writer_.EndObject();
  }

  // A lost dependency's Z, in full or as a reference to the Z of an earlier
  // lost dependency, with the names it adds and those it drops: lost
  // dependencies with one left side share one Z, and along a chain or a
  // funnel the Zs overlap, so that Zs written in full would grow with the
  // square of the problem. A reference is made to a Z shared with an
  // earlier dependency, or to the Z written just before when fewer names
  // tell the difference than this Z has.
  void closure(int i, const LostClosure& lost) {
    const std::int64_t line = problem_.dependencies->lineNumber(i);
    writer_.Key("closure");
    const auto shared = closureLines_.find(&lost);
    if (shared != closureLines_.end()) {
      reference(shared->second, {}, {});
    } else if (before_ != nullptr && before_->size > 0 && differ(*before_, lost)) {
      reference(beforeLine_, adds_, drops_);
    } else {
      writer_.StartArray();
      for (const LostClosure* part = &lost; part != nullptr; part = part->rest.get())
        for (NameId id : part->own) name(id);
      writer_.EndArray();
    }
    closureLines_.emplace(&lost, line);
    before_ = &lost;
    beforeLine_ = line;
  }

  // "drops" only when some name is dropped, so that a reader of the
  // formats before it reads every Z that holds the one it refers to.
  void reference(std::int64_t line, const std::vector<NameId>& adds,
                 const std::vector<NameId>& drops) {
    writer_.StartObject();
    writer_.Key("of");
    writer_.Int64(line);
    names("adds", adds);
    if (!drops.empty()) names("drops", drops);
    writer_.EndObject();
  }

  // Whether fewer names than `z` has tell it from `base`: then adds_ holds
  // those of `z` outside `base`, and drops_ those of `base` outside `z`,
  // each in its Z's order. A name lies in one part of a Z only, so only
  // the parts before the first that the two share can differ: where one Z
  // is the other's rest, or both are a few names more than one Z, only
  // those few are compared.
  bool differ(const LostClosure& base, const LostClosure& z) {
    adds_.clear();
    drops_.clear();
    baseOwn_.clear();
    zOwn_.clear();
    const LostClosure* b = &base;
    const LostClosure* c = &z;
    while (b != c) {
      // The larger first: a part both share is as large seen from either.
      if (c == nullptr || (b != nullptr && b->size >= c->size)) {
        baseOwn_.insert(baseOwn_.end(), b->own.begin(), b->own.end());
        b = b->rest.get();
      } else {
        zOwn_.insert(zOwn_.end(), c->own.begin(), c->own.end());
        c = c->rest.get();
      }
    }
    difference(baseOwn_, zOwn_);
    return adds_.size() + drops_.size() < z.size;
  }

  void difference(const std::vector<NameId>& base, const std::vector<NameId>& z) {
    if (marks_.empty()) marks_.assign(problem_.dependencies->table()->size(), 0);
    const std::uint32_t inBase = next_epoch(epoch_, marks_);
    for (NameId id : base) marks_[id] = inBase;
    for (NameId id : z)
      if (marks_[id] != inBase) adds_.push_back(id);
    const std::uint32_t inZ = next_epoch(epoch_, marks_);
    for (NameId id : z) marks_[id] = inZ;
    for (NameId id : base)
      if (marks_[id] != inZ) drops_.push_back(id);
  }

  void writeLossless(const LosslessAccount& account) {
    using Certificate = LosslessAccount::Certificate;
    writer_.StartObject();
    writer_.Key("lossless");
    writer_.Bool(account.lossless);
    switch (account.certificate) {
      case Certificate::kSteps:
        writer_.Key("row");
        writer_.Int64(account.row + 1LL);
        writer_.Key("steps");
        writer_.StartArray();
        for (const ChaseStep& step : account.steps) {
          writer_.StartObject();
          writer_.Key("dependency");
          writer_.Int64(problem_.dependencies->lineNumber(step.dependency));
          writer_.Key("rows");
          writer_.StartArray();
          for (int row : step.rows) writer_.Int64(row + 1LL);
          writer_.EndArray();
          names("names", step.names);
          writer_.EndObject();
        }
        writer_.EndArray();
        break;
      case Certificate::kOutside:
        writer_.Key("outside");
        writer_.StartArray();
        for (std::size_t j = 0; j < account.outside.size(); ++j) {
          writer_.StartObject();
          writer_.Key("schema");
          writer_.Int64(static_cast<std::int64_t>(j) + 1);
          writer_.Key("name");
          name(account.outside[j]);
          writer_.EndObject();
        }
        writer_.EndArray();
        break;
      case Certificate::kTableau:
        writer_.Key("tableau");
        writer_.StartArray();
        for (std::size_t j = 0; j < account.tableau.size(); ++j) {
          const TableauRow& row = account.tableau[j];
          writer_.StartObject();
          writer_.Key("schema");
          writer_.Int64(static_cast<std::int64_t>(j) + 1);
          names("distinguished", row.distinguished);
          writer_.Key("shared");
          writer_.StartObject();
          for (const auto& [id, number] : row.shared) {
            writer_.RawValue(names_.data(id), names_.size(id), rapidjson::kStringType);
            writer_.Uint(number);
          }
          writer_.EndObject();
          writer_.EndObject();
        }
        writer_.EndArray();
        break;
      case Certificate::kTableauOmitted:
        writer_.Key("tableau");
        writer_.Null();
        break;
      case Certificate::kTwoTuples:
        names("agree", account.agree);
        names("first", account.first);
        names("second", account.second);
        break;
    }
    writer_.EndObject();
  }

  // The document's format: 2 allows references among closures, 3 the
  // derivation step, 4 references that drop names.
  static constexpr int kFormat = 4;

  void writeWarnings(const std::vector<ProblemWarning>& warnings) {
    writer_.Key("warnings");
    const std::string value = warnings_json(warnings);
    writer_.RawValue(value.data(), value.size(), rapidjson::kArrayType);
  }

  const Problem& problem_;
  const EncodedNames names_;
  JsonSink sink_;
  rapidjson::Writer<JsonSink> writer_;
  // The Zs written so far, by the line of the lost dependency that first
  // wrote each; and the last one written.
  std::unordered_map<const LostClosure*, std::int64_t> closureLines_;
  const LostClosure* before_ = nullptr;
  std::int64_t beforeLine_ = 0;
  std::vector<std::uint32_t> marks_;
  std::uint32_t epoch_ = 0;
  std::vector<NameId> adds_, drops_;    // what differ() found
  std::vector<NameId> baseOwn_, zOwn_;  // the parts it compared
};

}  // namespace

std::string warnings_json(const std::vector<ProblemWarning>& warnings) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartArray();
  for (const ProblemWarning& warning : warnings) {
    writer.StartObject();
    writer.Key("line");
    writer.Int64(warning.line);
    writer.Key("text");
    const std::string text = to_utf8(warning.text);
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    writer.EndObject();
  }
  writer.EndArray();
  return std::string(buffer.GetString(), buffer.GetSize());
}

void write_json(const Problem& problem, const Analysis& analysis, std::ostream& out,
                const std::vector<ProblemWarning>& warnings) {
  JsonWriter(problem, out).write(analysis, warnings);
}

}  // namespace depkeep
