#include "preserve/DerivationBuilder.h"

#include <algorithm>
#include <utility>

#include "base/Epoch.h"

namespace depkeep {

WalkLog::WalkLog(std::size_t nameCount) : stepOf_(nameCount, 0), joinedAt_(nameCount, 0) {}

void WalkLog::restart() {
  next_epoch(epoch_, joinedAt_);
  steps_.clear();
  adds_.clear();
  order_.clear();
  open_ = false;
  sets_ = nullptr;
  impliedSets_ = nullptr;
}

void WalkLog::joinLeft(NameId name) {
  // The first joining wins, so a name keeps the earliest step that gave it.
  if (joinedAt_[name] == epoch_) return;
  joinedAt_[name] = epoch_;
  stepOf_[name] = kInLeft;
  order_.push_back(name);
}

void WalkLog::begin(ProofStep::Kind kind, std::uint32_t index, std::uint32_t side) {
  const auto at = static_cast<std::uint32_t>(adds_.size());
  steps_.push_back({kind, index, side, at, at, false, false});
  open_ = true;
}

void WalkLog::takeBase(const SharedBitSets& sets, SharedBitSets::Set base, std::uint32_t side) {
  const auto at = static_cast<std::uint32_t>(adds_.size());
  baseStep_ = static_cast<std::uint32_t>(steps_.size());
  steps_.push_back({ProofStep::Kind::kSchema, side, side, at, at, true, false});
  sets_ = &sets;
  base_ = base;
}

void WalkLog::takeImplied(const SharedBitSets& sets, SharedBitSets::Set implied) {
  const auto at = static_cast<std::uint32_t>(adds_.size());
  impliedStep_ = static_cast<std::uint32_t>(steps_.size());
  steps_.push_back({ProofStep::Kind::kSchema, 0, kWalked, at, at, false, true});
  impliedSets_ = &sets;
  implied_ = implied;
}

// Before a step is opened, names count as part of the left side. Inside one, the names of a step
// lie together in adds_, and addsEnd follows each of them.
void WalkLog::join(NameId name) {
  if (!open_) {
    joinLeft(name);
    return;
  }
  if (joinedAt_[name] == epoch_) return;
  joinedAt_[name] = epoch_;
  stepOf_[name] = static_cast<std::uint32_t>(steps_.size() - 1);
  order_.push_back(name);
  adds_.push_back(name);
  steps_.back().addsEnd = static_cast<std::uint32_t>(adds_.size());
}

void WalkLog::end() {
  open_ = false;
  // A step that gave nothing is dropped. No name refers to its index, so the next step can reuse
  // it.
  if (steps_.back().addsBegin == steps_.back().addsEnd) steps_.pop_back();
}

std::vector<NameId> reached_names(IdSpan left, const std::vector<ProofStep>& steps) {
  std::vector<NameId> reached(left.begin(), left.end());
  for (const ProofStep& step : steps)
    reached.insert(reached.end(), step.adds.begin(), step.adds.end());
  return reached;
}

DerivationBuilder::DerivationBuilder(const EngineIndex& index,
                                     const std::vector<EngineIndex::Id>& nodeOf)
    : index_(index),
      nodeOf_(nodeOf),
      nodeSeenAt_(index.nameCount(), 0),
      nodeSlot_(index.nameCount(), 0),
      inLeftAt_(index.nameCount(), 0),
      coverAt_(index.nameCount(), 0),
      cover_(index.nameCount(), 0),
      seenAt_(index.nameCount(), 0),
      inProofAt_(index.nameCount(), 0),
      citedAt_(index.dependencyCount(), 0),
      derivedAt_(index.dependencyCount(), 0),
      derivedSlot_(index.dependencyCount(), 0),
      inRestAt_(index.nameCount(), 0),
      footingAt_(index.nameCount(), 0),
      factOf_(index.nameCount(), kNone),
      virtualAt_(index.nameCount(), 0),
      waitHead_(index.nameCount(), 0),
      waitHeadAt_(index.nameCount(), 0) {}

void DerivationBuilder::start(const WalkLog& log, IdSpan left) {
  log_ = &log;
  const std::uint32_t epoch = next_epoch(walkEpoch_, inLeftAt_, coverAt_);
  for (NameId a : left) inLeftAt_[a] = epoch;
  keptAt_.assign(log.steps().size(), 0);
  next_epoch(deriveEpoch_, seenAt_, inProofAt_, keptAt_, citedAt_, derivedAt_, virtualAt_,
             baseKeptAt_);
  baseSteps_ = nullptr;
  // A name implied by nothing is given by a schema that holds it, standing
  // on nothing: its fact, before any other.
  if (log.hasImplied() && !impliedFactsKept_) {
    impliedFactsKept_ = true;
    log.impliedSets().forEach(log.implied(), [this](std::size_t a) {
      if (factOf_[a] != kNone) return;
      factOf_[a] = static_cast<std::uint32_t>(facts_.size());
      const auto at = static_cast<std::uint32_t>(factFooting_.size());
      facts_.push_back(
          {ProofStep::Kind::kSchema, *index_.schemasOf(static_cast<NameId>(a)).begin(), at, at});
    });
  }
  keepFacts(log);
}

void DerivationBuilder::keepFacts(const WalkLog& log) {
  std::vector<NameId> footing;
  for (std::uint32_t s = 0; s < log.steps().size(); ++s) {
    const WalkLog::Step& step = log.steps()[s];
    if (step.base || step.side != WalkLog::kWalked) continue;
    const IdSpan adds{log.adds().data() + step.addsBegin, log.adds().data() + step.addsEnd};
    if (std::none_of(adds.begin(), adds.end(), [&](NameId a) { return factOf_[a] == kNone; }))
      continue;
    footing.clear();
    stepFooting(
        step.kind, step.index,
        [&](NameId b) {
          if (!log.inZ(b)) return kNotHeld;
          if (inLeftAt_[b] == walkEpoch_) return 0U;
          return log.stepOf(b) < s ? log.stepOf(b) + 1 : kNotHeld;
        },
        footing);
    if (footing.size() > kLongestFooting) continue;
    const auto fact = static_cast<std::uint32_t>(facts_.size());
    const auto begin = static_cast<std::uint32_t>(factFooting_.size());
    factFooting_.insert(factFooting_.end(), footing.begin(), footing.end());
    facts_.push_back(
        {step.kind, step.index, begin, static_cast<std::uint32_t>(factFooting_.size())});
    for (NameId a : adds)
      if (factOf_[a] == kNone) factOf_[a] = fact;
  }
}

bool DerivationBuilder::derive(std::uint32_t dependency, std::vector<ProofStep>& result) {
  const WalkLog& log = *log_;
  const std::uint32_t walk = walkEpoch_;
  const std::uint32_t epoch = next_epoch(deriveEpoch_, seenAt_, inProofAt_, keptAt_, citedAt_,
                                         derivedAt_, virtualAt_, baseKeptAt_);

  // Back from Y: each needed name is cited or given by its step, whose own
  // footing is needed in turn. A name that a replayed step gave, and that a
  // remembered derivation from the replayed side reached, cites that
  // derivation instead, whose footing is its left side; a name of the base
  // that nothing cites is given by its fact.
  std::vector<NameId>& needed = needed_;
  std::vector<NameId>& virtuals = virtuals_;
  std::vector<std::uint32_t>& cited = cited_;
  std::vector<Kept>& kept = kept_;
  needed.clear();
  virtuals.clear();
  cited.clear();
  kept.clear();
  baseKept_.clear();
  standsOn_.clear();
  // The citations, in derived_[0, derivedCount): their lists keep their
  // storage from one derivation to the next.
  std::size_t derivedCount = 0;
  auto need = [&](NameId a) {
    if (inLeftAt_[a] == walk || seenAt_[a] == epoch) return;
    seenAt_[a] = epoch;
    needed.push_back(a);
  };
  for (NameId a : index_.right(dependency)) need(a);
  while (!needed.empty()) {
    const NameId a = needed.back();
    needed.pop_back();
    if (!log.inZ(a)) return false;  // a fact's footing outside this Z
    if (coverAt_[a] == walk) {
      if (citedAt_[cover_[a]] != epoch) {
        citedAt_[cover_[a]] = epoch;
        cited.push_back(cover_[a]);
      }
      continue;
    }
    const std::uint32_t s = log.stepOf(a);
    const std::uint32_t side = log.steps()[s].side;
    const std::uint32_t by = side == WalkLog::kWalked ? kNone : reacher(side, a);
    // Cites derivation `by` from step `from` (0: whole) for `a`; false when
    // this derivation already cites `by` otherwise.
    auto cite = [&](std::uint32_t by, std::uint32_t from, IdSpan footing) {
      if (derivedAt_[by] != epoch) {
        derivedAt_[by] = epoch;
        derivedSlot_[by] = static_cast<std::uint32_t>(derivedCount);
        if (derivedCount == derived_.size()) derived_.emplace_back();
        Derived& citation = derived_[derivedCount++];
        citation.at = s;
        citation.dependency = by;
        citation.from = from;
        citation.names.clear();
        citation.footingBegin = static_cast<std::uint32_t>(standsOn_.size());
        for (NameId b : footing) {
          need(b);
          standsOn_.push_back(b);
        }
        citation.footingEnd = static_cast<std::uint32_t>(standsOn_.size());
      }
      Derived& citation = derived_[derivedSlot_[by]];
      if (citation.from != from) return false;
      citation.at = std::min(citation.at, s);
      citation.names.push_back(a);
      return true;
    };
    if (by != kNone && cite(by, 0, index_.left(by))) continue;
    // A step that takes in what a derivation reached cites it already.
    const Rest* rest = log.steps()[s].kind == ProofStep::Kind::kDerivation
                           ? nullptr
                           : restGiving(a, dependency, s);
    if (rest != nullptr) {
      const std::uint32_t by = adders_[a].first;
      const IdSpan footing{restFooting_.data() + rest->footingBegin,
                           restFooting_.data() + rest->footingEnd};
      if (cite(by, rest->from, footing)) continue;
    }
    if (log.steps()[s].base && baseSteps_ != nullptr) {
      const std::uint32_t p = baseSteps_->stepOf(a);
      if (p == ReplaySteps::kNone) return false;
      if (!keepBaseStep(p, epoch)) continue;
      for (std::uint32_t k = baseKept_.back().footingBegin; k < baseKept_.back().footingEnd; ++k)
        need(standsOn_[k]);
      continue;
    }
    if (log.steps()[s].base || log.steps()[s].implied) {
      if (factOf_[a] == kNone) return false;
      virtualAt_[a] = epoch;
      virtuals.push_back(a);
      const Fact& fact = facts_[factOf_[a]];
      for (std::uint32_t k = fact.footingBegin; k < fact.footingEnd; ++k) need(factFooting_[k]);
      continue;
    }
    if (keptAt_[s] == epoch) continue;
    keptAt_[s] = epoch;
    const WalkLog::Step& step = log.steps()[s];
    const auto footingBegin = static_cast<std::uint32_t>(standsOn_.size());
    // Of the names Z held before, one a node; X's or those already needed
    // first, as they cost nothing more, and the base's last, as only
    // citations, facts or the base's steps give them.
    stepFooting(
        step.kind, step.index,
        [&](NameId b) {
          if (!log.inZ(b)) return kNotHeld;
          const std::uint32_t t = log.stepOf(b);
          if (t == WalkLog::kInLeft) return 0U;
          if (t >= s) return kNotHeld;
          if (seenAt_[b] == epoch) return 1U;
          return log.hasBase() && t == log.baseStep() ? kNotHeld - 1 : t + 2;
        },
        standsOn_);
    kept.push_back({s, footingBegin, static_cast<std::uint32_t>(standsOn_.size())});
    for (std::uint32_t k = footingBegin; k < kept.back().footingEnd; ++k) need(standsOn_[k]);
  }

  // Forward: each citation and kept step is placed where the walk's order
  // puts it (citations of this walk's dependencies first, as their left
  // side is X; a derivation citation before the step from where its names
  // came; the base's names given by facts or by the base's steps where the
  // base joined, in the order of those), unless what it stands on comes
  // later: then it waits for that. Each adds the needed names new to this
  // derivation's Z.
  pending_.clear();
  pendingNames_.clear();
  auto place = [&](std::uint64_t at, std::uint32_t tie, ProofStep::Kind kind, std::uint32_t index,
                   std::uint32_t from, IdSpan names, std::uint32_t footingBegin,
                   std::uint32_t footingEnd) {
    const auto namesBegin = static_cast<std::uint32_t>(pendingNames_.size());
    pendingNames_.insert(pendingNames_.end(), names.begin(), names.end());
    pending_.push_back({at, tie, kind, index, from, namesBegin,
                        static_cast<std::uint32_t>(pendingNames_.size()), footingBegin, footingEnd,
                        0});
  };
  auto standOn = [&](IdSpan footing) {
    const auto begin = static_cast<std::uint32_t>(standsOn_.size());
    standsOn_.insert(standsOn_.end(), footing.begin(), footing.end());
    return begin;
  };
  auto end = [&] { return static_cast<std::uint32_t>(standsOn_.size()); };
  for (std::uint32_t c : cited) {
    const std::uint32_t begin = standOn(index_.left(c));
    place(0, c, ProofStep::Kind::kDependency, c, 0, index_.right(c), begin, end());
  }
  for (std::size_t k = 0; k < derivedCount; ++k) {
    Derived& citation = derived_[k];
    std::sort(citation.names.begin(), citation.names.end(), [&](NameId x, NameId y) {
      return log.stepOf(x) != log.stepOf(y) ? log.stepOf(x) < log.stepOf(y) : x < y;
    });
    place(1 + 2 * std::uint64_t{citation.at}, citation.dependency, ProofStep::Kind::kDerivation,
          citation.dependency, citation.from,
          IdSpan{citation.names.data(), citation.names.data() + citation.names.size()},
          citation.footingBegin, citation.footingEnd);
  }
  std::sort(virtuals.begin(), virtuals.end(), [&](NameId x, NameId y) {
    return factOf_[x] != factOf_[y] ? factOf_[x] < factOf_[y] : x < y;
  });
  for (auto first = virtuals.begin(); first != virtuals.end();) {
    auto last = first;
    while (last != virtuals.end() && factOf_[*last] == factOf_[*first]) ++last;
    const Fact& fact = facts_[factOf_[*first]];
    const std::uint32_t begin = standOn(
        IdSpan{factFooting_.data() + fact.footingBegin, factFooting_.data() + fact.footingEnd});
    // Where the base joined, or the implied names.
    place(2 + 2 * std::uint64_t{log.stepOf(*first)}, factOf_[*first], fact.kind, fact.index, 0,
          IdSpan{&*first, &*first + (last - first)}, begin, end());
    first = last;
  }
  for (const Kept& k : baseKept_) {
    const ReplaySteps::Step& step = baseSteps_->steps[k.step];
    const std::uint32_t namesBegin = k.step == 0 ? 0 : baseSteps_->steps[k.step - 1].namesEnd;
    place(2 + 2 * std::uint64_t{log.baseStep()}, k.step, step.kind, step.index, 0,
          IdSpan{baseSteps_->names.data() + namesBegin, baseSteps_->names.data() + step.namesEnd},
          k.footingBegin, k.footingEnd);
  }
  for (const Kept& k : kept) {
    const WalkLog::Step& step = log.steps()[k.step];
    place(2 + 2 * std::uint64_t{k.step}, 0, step.kind, step.index, 0,
          IdSpan{log.adds().data() + step.addsBegin, log.adds().data() + step.addsEnd},
          k.footingBegin, k.footingEnd);
  }
  std::vector<ProofStep> steps;
  if (!placeInOrder(epoch, steps)) return false;

  // Later derivations from this walk may cite this one.
  for (NameId a : index_.right(dependency)) {
    if (coverAt_[a] == walk || inLeftAt_[a] == walk) continue;
    coverAt_[a] = walk;
    cover_[a] = dependency;
  }
  keepRests(dependency, steps);
  result = std::move(steps);
  return true;
}

}  // namespace depkeep
