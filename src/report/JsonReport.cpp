#include "report/JsonReport.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Epoch.h"
#include "base/SideThread.h"
#include "report/DesignJson.h"
#include "report/JsonNames.h"
#include "report/NameText.h"
#include "report/TextStream.h"

namespace depkeep {

namespace {

// Dependencies are written in rounds of blocks, all but the first on side
// threads when they hold no lost dependency (only those carry state from
// one entry to the next): on the million the entries are most of the run's
// time after deciding, and the other cores are idle by then.
constexpr int kBlock = 8192;
constexpr int kBlocksARound = 4;

// The pieces of the document that carry no state from one entry to the
// next, written to one stream: keys, names, and the entries of preserved
// dependencies.
class Pieces {
 public:
  Pieces(const Problem& problem, const EncodedNames& names, TextStream& out)
      : problem_(problem), names_(names), out_(out) {}

  // ,"TEXT": (the keys are the program's own, with nothing to escape).
  void key(std::string_view text) {
    out_.raw(",\"");
    out_.raw(text);
    out_.raw("\":");
  }

  void name(NameId id) { out_.raw(std::string_view(names_.data(id), names_.size(id))); }

  // ,"TEXT":[NAME,...]
  template <typename Ids>
  void names(std::string_view text, const Ids& ids) {
    key(text);
    out_.raw('[');
    bool first = true;
    for (NameId id : ids) {
      if (!first) out_.raw(',');
      first = false;
      name(id);
    }
    out_.raw(']');
  }

  // {"line":...,"left":[...],"right":[...],"preserved":... : the start of
  // dependency i's entry.
  void opening(int i, bool preserved) {
    out_.raw("{\"line\":");
    out_.integer(problem_.dependencies->lineNumber(i));
    names("left", problem_.dependencies->leftIds(i));
    names("right", problem_.dependencies->rightIds(i));
    key("preserved");
    out_.boolean(preserved);
  }

  // The rest of the entry of dependency i, which is preserved.
  void steps(int i, const DependencyAccount& account) {
    out_.raw(",\"steps\":[");
    bool first = true;
    for (const ProofStep& step : derivation(problem_, account, i)) {
      out_.raw(first ? "{\"" : ",{\"");
      first = false;
      if (step.kind == ProofStep::Kind::kSchema) {
        out_.raw("schema\":");
        out_.integer(step.index + 1LL);
      } else {
        out_.raw(step.kind == ProofStep::Kind::kDependency ? "dependency\":" : "derivation\":");
        out_.integer(problem_.dependencies->lineNumber(step.index));
        if (step.from > 0) {
          key("from");
          out_.integer(step.from);
        }
      }
      names("adds", step.adds);
      out_.raw('}');
    }
    out_.raw("]}");
  }

  // The entries of dependencies [first, last), all preserved, each after
  // a comma.
  void preserved(const std::vector<DependencyAccount>& accounts, int first, int last) {
    for (int i = first; i < last; ++i) {
      prefetch(i, last);
      out_.raw(',');
      opening(i, true);
      steps(i, accounts[static_cast<std::size_t>(i)]);
    }
  }

  // Names are spread over memory: fetching those of the dependencies a
  // little ahead of i, below `last`, overlaps their cache misses.
  void prefetch(int i, int last) const {
    const Dependencies& dependencies = *problem_.dependencies;
    if (i + 16 < last) __builtin_prefetch(dependencies.leftIds(i + 16).begin());
    if (i + 8 < last)
      for (IdSpan side : {dependencies.leftIds(i + 8), dependencies.rightIds(i + 8)})
        for (NameId id : side) __builtin_prefetch(names_.data(id));
  }

 private:
  const Problem& problem_;
  const EncodedNames& names_;
  TextStream& out_;
};

class JsonWriter {
 public:
  JsonWriter(const Problem& problem, std::ostream& out)
      : problem_(problem),
        names_(*problem.dependencies->table()),
        out_(out),
        pieces_(problem, names_, out_) {
    for (auto& side : sides_) side = std::make_unique<Side>(problem, names_);
  }

  void write(const Analysis& analysis, const std::vector<ProblemWarning>& warnings) {
    out_.raw("{\"format\":");
    out_.integer(kFormat);
    key("preserved");
    out_.boolean(analysis.preserved);
    out_.raw(",\"dependencies\":[");
    writeDependencies(analysis.dependencies);
    out_.raw(']');
    key("lossless");
    writeLossless(analysis.lossless);
    write_design_json(problem_, analysis.design, names_, out_);
    key("warnings");
    out_.raw(warnings_json(warnings));
    out_.raw("}\n");
    out_.flush();
  }

 private:
  void key(std::string_view text) { pieces_.key(text); }
  void name(NameId id) { pieces_.name(id); }
  template <typename Ids>
  void names(std::string_view text, const Ids& ids) {
    pieces_.names(text, ids);
  }

  void writeDependencies(const std::vector<DependencyAccount>& accounts) {
    const int count = problem_.dependencies->count();
    if (count == 0) return;
    writeDependency(0, accounts[0]);
    for (int first = 1; first < count; first += kBlocksARound * kBlock) {
      // Block 0 of the round here, each later block that holds no lost
      // dependency on a side thread; then each in turn is appended.
      std::array<std::optional<SideThread>, kBlocksARound> threads;
      for (int b = 1; b < kBlocksARound; ++b) {
        const int begin = std::min(first + b * kBlock, count);
        const int end = std::min(begin + kBlock, count);
        if (begin == end || !std::all_of(accounts.begin() + begin, accounts.begin() + end,
                                         [](const DependencyAccount& a) { return a.preserved; }))
          continue;
        Side& side = *sides_[static_cast<std::size_t>(b - 1)];
        side.stream.clear();
        threads[static_cast<std::size_t>(b)].emplace(
            [&side, &accounts, begin, end] { side.pieces.preserved(accounts, begin, end); });
      }
      for (int b = 0; b < kBlocksARound; ++b) {
        const int begin = std::min(first + b * kBlock, count);
        const int end = std::min(begin + kBlock, count);
        std::optional<SideThread>& thread = threads[static_cast<std::size_t>(b)];
        if (!thread) {
          writeRange(accounts, begin, end);
          continue;
        }
        thread->join();
        out_.raw(sides_[static_cast<std::size_t>(b - 1)]->stream.text());
      }
    }
  }

  // The entries of dependencies [first, last), each after a comma.
  void writeRange(const std::vector<DependencyAccount>& accounts, int first, int last) {
    for (int i = first; i < last; ++i) {
      pieces_.prefetch(i, last);
      out_.raw(',');
      writeDependency(i, accounts[static_cast<std::size_t>(i)]);
    }
  }

  void writeDependency(int i, const DependencyAccount& account) {
    pieces_.opening(i, account.preserved);
    if (account.preserved) {
      pieces_.steps(i, account);
      return;
    }
    closure(i, *account.closure);
    names("missing", account.missing);
    out_.raw('}');
  }

  // A lost dependency's Z, in full or as a reference to the Z of an earlier
  // lost dependency, with the names it adds and those it drops: lost
  // dependencies with one left side share one Z, and along a chain or a
  // funnel the Zs overlap, so that Zs written in full would grow with the
  // square of the problem. A reference is made to a Z shared with an
  // earlier dependency; to the nearest earlier Z that shares a part with
  // this one (it is that part, or stands on it), when fewer names tell
  // the difference than this Z has: along a chain of schemas {Ai, Ai+2}
  // each Z is every other name, and the one just before shares none; or
  // to the Z written just before, on the same condition.
  void closure(int i, const LostClosure& lost) {
    const std::int64_t line = problem_.dependencies->lineNumber(i);
    key("closure");
    const auto shared = closureLines_.find(&lost);
    const bool beforeDiffers = shared == closureLines_.end() && before_ != nullptr &&
                               before_->size > 0 && differ(*before_, lost, SIZE_MAX);
    // Where that tells some names, the nearest earlier Z that shares a part
    // with this one, looked for only as far as it may tell fewer.
    const std::size_t told = beforeDiffers ? adds_.size() + drops_.size() : lost.size;
    const LostClosure* near = nullptr;
    std::int64_t nearLine = 0;
    if (shared == closureLines_.end() && told > 0) {
      std::size_t above = lost.own.size();
      for (const LostClosure* part = lost.rest.get();
           part != nullptr && near == nullptr && above < told; part = part->rest.get()) {
        if (const auto written = closureLines_.find(part); written != closureLines_.end()) {
          near = part;
          nearLine = written->second;
        } else if (const auto on = standsOn_.find(part); on != standsOn_.end()) {
          near = on->second.first;
          nearLine = on->second.second;
        }
        above += part->own.size();
      }
      if (near == nullptr)
        if (const auto on = standsOn_.find(&lost); on != standsOn_.end()) {
          near = on->second.first;
          nearLine = on->second.second;
        }
    }
    bool nearDiffers = false;
    if (near != nullptr && near != before_) {
      nearAdds_.swap(adds_);
      nearDrops_.swap(drops_);
      nearDiffers = differ(*near, lost, 4 * told + 64) && adds_.size() + drops_.size() < told;
      nearAdds_.swap(adds_);
      nearDrops_.swap(drops_);
    }
    if (shared != closureLines_.end()) {
      reference(shared->second, {}, {});
    } else if (nearDiffers) {
      reference(nearLine, nearAdds_, nearDrops_);
    } else if (beforeDiffers) {
      reference(beforeLine_, adds_, drops_);
    } else {
      out_.raw('[');
      bool first = true;
      for (const LostClosure* part = &lost; part != nullptr; part = part->rest.get())
        for (NameId id : part->own) {
          if (!first) out_.raw(',');
          first = false;
          name(id);
        }
      out_.raw(']');
    }
    closureLines_.emplace(&lost, line);
    if (lost.rest != nullptr) standsOn_.emplace(lost.rest.get(), std::make_pair(&lost, line));
    before_ = &lost;
    beforeLine_ = line;
  }

  // "drops" only when some name is dropped, so that a reader of the
  // formats before it reads every Z that holds the one it refers to.
  void reference(std::int64_t line, const std::vector<NameId>& adds,
                 const std::vector<NameId>& drops) {
    out_.raw("{\"of\":");
    out_.integer(line);
    names("adds", adds);
    if (!drops.empty()) names("drops", drops);
    out_.raw('}');
  }

  // Whether fewer names than `z` has tell it from `base`: then adds_ holds
  // those of `z` outside `base`, and drops_ those of `base` outside `z`,
  // each in its Z's order. A name lies in one part of a Z only, so only
  // the parts before the first that the two share can differ: where one Z
  // is the other's rest, or both are a few names more than one Z, only
  // those few are compared.
  // Gives up, false, once the parts compared hold more than `most` names.
  bool differ(const LostClosure& base, const LostClosure& z, std::size_t most) {
    adds_.clear();
    drops_.clear();
    baseOwn_.clear();
    zOwn_.clear();
    const LostClosure* b = &base;
    const LostClosure* c = &z;
    while (b != c) {
      if (baseOwn_.size() + zOwn_.size() > most) return false;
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
    out_.raw("{\"lossless\":");
    out_.boolean(account.lossless);
    switch (account.certificate) {
      case Certificate::kSteps:
        key("row");
        out_.integer(account.row + 1LL);
        out_.raw(",\"steps\":[");
        for (std::size_t j = 0; j < account.steps.size(); ++j) {
          const ChaseStep& step = account.steps[j];
          out_.raw(j == 0 ? "{\"dependency\":" : ",{\"dependency\":");
          out_.integer(problem_.dependencies->lineNumber(step.dependency));
          out_.raw(",\"rows\":[");
          out_.integer(step.rows[0] + 1LL);
          out_.raw(',');
          out_.integer(step.rows[1] + 1LL);
          out_.raw(']');
          names("names", step.names);
          out_.raw('}');
        }
        out_.raw(']');
        break;
      case Certificate::kOutside:
        out_.raw(",\"outside\":[");
        for (std::size_t j = 0; j < account.outside.size(); ++j) {
          out_.raw(j == 0 ? "{\"schema\":" : ",{\"schema\":");
          out_.integer(static_cast<std::int64_t>(j) + 1);
          key("name");
          name(account.outside[j]);
          out_.raw('}');
        }
        out_.raw(']');
        break;
      case Certificate::kTableau:
        out_.raw(",\"tableau\":[");
        for (std::size_t j = 0; j < account.tableau.size(); ++j) {
          const TableauRow& row = account.tableau[j];
          out_.raw(j == 0 ? "{\"schema\":" : ",{\"schema\":");
          out_.integer(static_cast<std::int64_t>(j) + 1);
          names("distinguished", row.distinguished);
          out_.raw(",\"shared\":{");
          bool first = true;
          for (const auto& [id, number] : row.shared) {
            if (!first) out_.raw(',');
            first = false;
            name(id);
            out_.raw(':');
            out_.integer(number);
          }
          out_.raw("}}");
        }
        out_.raw(']');
        break;
      case Certificate::kTableauOmitted:
        out_.raw(",\"tableau\":null");
        break;
      case Certificate::kTwoTuples:
        names("agree", account.agree);
        names("first", account.first);
        names("second", account.second);
        break;
    }
    out_.raw('}');
  }

  // The document's format: 2 allows references among closures, 3 the
  // derivation step, 4 references that drop names, 5 leaves out a
  // schema's keys_complete when true and its violations when empty.
  static constexpr int kFormat = 5;

  const Problem& problem_;
  const EncodedNames names_;
  TextStream out_;
  Pieces pieces_;
  // The later blocks of a round, each written in memory by a side thread;
  // the same streams serve every round.
  struct Side {
    Side(const Problem& problem, const EncodedNames& names) : pieces(problem, names, stream) {}
    TextStream stream;
    Pieces pieces;
  };
  std::array<std::unique_ptr<Side>, kBlocksARound - 1> sides_;
  // The Zs written so far, by the line of the lost dependency that first
  // wrote each; and the last one written.
  std::unordered_map<const LostClosure*, std::int64_t> closureLines_;
  // By a Z, the first written Z that stands on it, with its line.
  std::vector<NameId> nearAdds_, nearDrops_;  // the difference from the nearest sharing Z
  std::unordered_map<const LostClosure*, std::pair<const LostClosure*, std::int64_t>> standsOn_;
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
