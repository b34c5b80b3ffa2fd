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
}

void WalkLog::joinLeft(NameId name) {
  if (joinedAt_[name] == epoch_) return;
  joinedAt_[name] = epoch_;
  stepOf_[name] = kInLeft;
  order_.push_back(name);
}

void WalkLog::begin(ProofStep::Kind kind, std::uint32_t index, std::uint32_t side) {
  const auto at = static_cast<std::uint32_t>(adds_.size());
  steps_.push_back({kind, index, side, at, at, false});
  open_ = true;
}

void WalkLog::takeBase(const SharedBitSets& sets, SharedBitSets::Set base, std::uint32_t side) {
  const auto at = static_cast<std::uint32_t>(adds_.size());
  baseStep_ = static_cast<std::uint32_t>(steps_.size());
  steps_.push_back({ProofStep::Kind::kSchema, side, side, at, at, true});
  sets_ = &sets;
  base_ = base;
}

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
  if (steps_.back().addsBegin == steps_.back().addsEnd) steps_.pop_back();
}

std::vector<NameId> reached_names(IdSpan left, const std::vector<ProofStep>& steps) {
  std::vector<NameId> reached(left.begin(), left.end());
  for (const ProofStep& step : steps)
    reached.insert(reached.end(), step.adds.begin(), step.adds.end());
  return reached;
}

DerivationBuilder::DerivationBuilder(const EngineIndex& index)
    : index_(index),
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
      virtualAt_(index.nameCount(), 0) {}

void DerivationBuilder::start(const WalkLog& log, IdSpan left) {
  log_ = &log;
  const std::uint32_t epoch = next_epoch(walkEpoch_, inLeftAt_, coverAt_);
  for (NameId a : left) inLeftAt_[a] = epoch;
  keptAt_.assign(log.steps().size(), 0);
  next_epoch(deriveEpoch_, seenAt_, inProofAt_, keptAt_, citedAt_, derivedAt_, virtualAt_);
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
    if (step.kind != ProofStep::Kind::kSchema) {
      footing.assign(index_.left(step.index).begin(), index_.left(step.index).end());
    } else {
      for (NameId b : index_.schema(step.index))
        if (log.inZ(b) && (inLeftAt_[b] == walkEpoch_ || log.stepOf(b) < s)) footing.push_back(b);
    }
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

bool DerivationBuilder::factsInOrder(const std::vector<NameId>& virtuals) const {
  const WalkLog& log = *log_;
  for (NameId a : virtuals) {
    const Fact& fact = facts_[factOf_[a]];
    for (std::uint32_t k = fact.footingBegin; k < fact.footingEnd; ++k) {
      const NameId b = factFooting_[k];
      if (inLeftAt_[b] == walkEpoch_ || coverAt_[b] == walkEpoch_) continue;
      const std::uint32_t s = log.stepOf(b);
      if (s > log.baseStep()) return false;  // given after the base's step
      if (s == log.baseStep() && virtualAt_[b] == deriveEpoch_ && factOf_[b] >= factOf_[a])
        return false;
    }
  }
  return true;
}

bool DerivationBuilder::derive(std::uint32_t dependency, std::vector<ProofStep>& result) {
  const WalkLog& log = *log_;
  const std::uint32_t walk = walkEpoch_;
  const std::uint32_t epoch =
      next_epoch(deriveEpoch_, seenAt_, inProofAt_, keptAt_, citedAt_, derivedAt_, virtualAt_);

  // Back from Y: each needed name is cited or given by its step, whose own
  // footing is needed in turn. A name that a replayed step gave, and that a
  // remembered derivation from the replayed side reached, cites that
  // derivation instead, whose footing is its left side; a name of the base
  // that nothing cites is given by its fact.
  std::vector<NameId>& needed = needed_;
  std::vector<NameId>& virtuals = virtuals_;
  std::vector<std::uint32_t>& cited = cited_;
  std::vector<std::uint32_t>& kept = kept_;
  needed.clear();
  virtuals.clear();
  cited.clear();
  kept.clear();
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
        for (NameId b : footing) need(b);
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
      const std::uint32_t by = adders_.find(a)->second.first;
      const IdSpan footing{restFooting_.data() + rest->footingBegin,
                           restFooting_.data() + rest->footingEnd};
      if (cite(by, rest->from, footing)) continue;
    }
    if (log.steps()[s].base) {
      if (factOf_[a] == kNone) return false;
      virtualAt_[a] = epoch;
      virtuals.push_back(a);
      const Fact& fact = facts_[factOf_[a]];
      for (std::uint32_t k = fact.footingBegin; k < fact.footingEnd; ++k) need(factFooting_[k]);
      continue;
    }
    if (keptAt_[s] == epoch) continue;
    keptAt_[s] = epoch;
    kept.push_back(s);
    const WalkLog::Step& step = log.steps()[s];
    if (step.kind != ProofStep::Kind::kSchema) {
      for (NameId b : index_.left(step.index)) need(b);
    } else {
      for (NameId b : index_.schema(step.index))
        if (log.inZ(b) && (log.stepOf(b) == WalkLog::kInLeft || log.stepOf(b) < s)) need(b);
    }
  }

  // Forward: citations first (their left side is X), then the kept steps in
  // the walk's order, each with the needed names new to this derivation's
  // Z: a step may add any of what it gives, and the rest serve nothing.
  std::vector<ProofStep> steps;
  auto emit = [&](ProofStep::Kind kind, std::uint32_t index, auto names, std::uint32_t from = 0) {
    ProofStep step{kind, static_cast<int>(index), {}, static_cast<int>(from)};
    for (NameId a : names) {
      if (seenAt_[a] != epoch || inProofAt_[a] == epoch) continue;
      inProofAt_[a] = epoch;
      step.adds.push_back(a);
    }
    if (!step.adds.empty()) steps.push_back(std::move(step));
  };
  std::sort(cited.begin(), cited.end());
  for (std::uint32_t c : cited) emit(ProofStep::Kind::kDependency, c, index_.right(c));
  // A derivation citation goes before the steps from where its names came:
  // its left side joined Z before the replay, and the steps after it may
  // stand on its names.
  std::sort(kept.begin(), kept.end());
  const auto derivedEnd = derived_.begin() + static_cast<std::ptrdiff_t>(derivedCount);
  std::sort(derived_.begin(), derivedEnd, [&](const Derived& x, const Derived& y) {
    return x.at != y.at ? x.at < y.at : x.dependency < y.dependency;
  });
  auto nextDerived = derived_.begin();
  auto emitDerivedUpTo = [&](std::uint32_t s) {
    for (; nextDerived != derivedEnd && nextDerived->at <= s; ++nextDerived) {
      std::sort(nextDerived->names.begin(), nextDerived->names.end(), [&](NameId x, NameId y) {
        return log.stepOf(x) != log.stepOf(y) ? log.stepOf(x) < log.stepOf(y) : x < y;
      });
      emit(ProofStep::Kind::kDerivation, nextDerived->dependency, nextDerived->names,
           nextDerived->from);
    }
  };
  // The base's names given by facts go where the base joined, after the
  // citations there, in the order of their facts.
  if (!factsInOrder(virtuals)) return false;
  std::sort(virtuals.begin(), virtuals.end(), [&](NameId x, NameId y) {
    return factOf_[x] != factOf_[y] ? factOf_[x] < factOf_[y] : x < y;
  });
  auto emitVirtuals = [&] {
    emitDerivedUpTo(log.baseStep());
    for (auto first = virtuals.begin(); first != virtuals.end();) {
      auto last = first;
      while (last != virtuals.end() && factOf_[*last] == factOf_[*first]) ++last;
      const Fact& fact = facts_[factOf_[*first]];
      emit(fact.kind, fact.index, IdSpan{&*first, &*first + (last - first)});
      first = last;
    }
    virtuals.clear();
  };
  for (std::uint32_t s : kept) {
    if (!virtuals.empty() && s > log.baseStep()) emitVirtuals();
    emitDerivedUpTo(s);
    const WalkLog::Step& step = log.steps()[s];
    emit(step.kind, step.index,
         IdSpan{log.adds().data() + step.addsBegin, log.adds().data() + step.addsEnd});
  }
  if (!virtuals.empty()) emitVirtuals();
  emitDerivedUpTo(UINT32_MAX);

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
