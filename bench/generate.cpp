// Writes benchmark problems to standard output:
//   depkeep_generate FAMILY SIZE [broken]
// Families (n = SIZE):
//   embedded  n dependencies (left 1-3 names, right 1-2), each inside one of
//             n/100 schemas of 300 names drawn from n/2 names
//   cycle     A1 -> A2, ..., An -> A1; schemas {Ai, Ai+1} but not {An, A1}
//   chain     Ai -> Ai+1, and A1 -> Aj for every j; schemas {Ai, Ai+1}
//   walk      Ai -> Ai+1, and Ai -> An for every i; schemas {Ai, Ai+1}
//   random    n random dependencies (left 1-3, right 1-2) over n/10 names,
//             n/20 overlapping schemas of 6-20 names covering every name;
//             the few dependencies that are not preserved are dropped (to a
//             fixed point), so that deciding it means checking them all
//             ("lossy": schemas of 3-6 names, and the lost dependencies
//             kept; "copied": lossy, each schema line followed by its
//             copy less its last name, so that no row has a name that no
//             other schema holds; "repeated": each schema line twenty
//             times)
//   pairs     a chain of n steps whose left sides are pairs: Ai, Bi -> Ai+1
//             and Ai, Bi -> Bi+1 in the schemas {Ai, Bi, Ai+1} and
//             {Ai, Bi, Bi+1}, and Ai, Bi -> T for every i, which only the
//             far end gives (An, Bn -> T in {An, Bn, T})
//   pairs_own the same chain, but each Ai, Bi -> Ti has a target of its own,
//             which only the far end gives (An, Bn -> Ti in {An, Bn, Ti})
//   funnel    Xi -> T for i = 1..n, where Xi leads into a chain of n steps
//             that gives T: Xi -> A1 in {Xi, A1}, Aj -> Aj+1 in
//             {Aj, Aj+1}, An -> T in {An, T}
//   ring      a closed ring: schemas {Ai, Ai+1} and {An, A1}, Ai -> Ai+1 and
//             An -> A1 ("reversed": Ai+1 -> Ai, the ring written backwards;
//             "rings": n/50 rings of 50, each tied to the next by a schema
//             and a dependency A(ring k) -> A(ring k+1); "lost": a ring of
//             n/2 and the lost Ai X -> Y, X and Y in no schema)
//   star      schemas {K, Ai} and {A1, C}; K -> A1 ... An and C -> K: lossy,
//             though the one row {A1, C} reaches every name ("chain": the
//             star with the chain hidden, K -> A1 and Ai -> Ai+1; "repeated":
//             the line K -> A1 ... An given 8 times)
//   hashflood n names of 16 bytes, each a schema of its own: names whose hashes under the former
//   unkeyed name table all
//             share their low 24 bits
//   hubs      n/4 schemas {K1, Xi} and n/4 {K2, Yi}, and n times K1 -> K2:
//             two names in many schemas, and a dependency over them that
//             no schema holds, written over and over
//   hubsides  a chain Ai -> Ai+1 in schemas {Ai, Ai+1} of n/100 names, and
//             n dependencies A1 Aj Ak -> An at random: every name of every
//             left side lies in many of them, A1 in all
//   widekey   one schema {X1 ... Xn, Y} and X1 ... Xn -> Y ("both": n/2
//             names a side, X1 ... Xm -> Y1 ... Ym)
//   keystar   one schema {K, A1 ... An}, K -> Ai and Ai -> K: every name a key
//   keypairs  one schema of n pairs: Ai -> Bi and Bi -> Ai, so 2^n keys
//   dense     n random dependencies (left 1-3, right 1-2) over 200 names,
//             20 schemas of 30 names
//   wideschemas n random dependencies over n/25 names and n/1600 schemas
//             of 120 names, each left side (1-3 names) inside a schema, the
//             right side (1-2) of any names
//   nested    n random dependencies Ai -> Aj over m = n/25 names, and m/10
//             schemas {A0 ... A(10k - 1)}, each inside the next
//   emptyleft a chain Ai -> Ai+1 of m = 2n/3 steps in schemas {Ai, Ai+1},
//             and every other Ai given by an empty left side (-> Ai)
//             ("apart": n/3 schemas {Ai, Bi} with Ai -> Bi and Bi -> Ai,
//             and n/3 names Di in none, each given by an empty left side:
//             lossy, every row's closure holding every Di; "lost": n/2
//             schemas {Ai, Bi}, each Ai given by an empty left side, and
//             the lost Bi -> Bi+1; "random": 3n/40 schemas of 4 random
//             names of 71n/500, n random dependencies Ni Nj -> Nk and
//             n/10 empty left sides -> Ni, which imply nearly every name;
//             "ring": a ring Ai -> Ai+1 of n/2 pairs {Ai, Ai+1} that
//             -> A1 implies, and the lost Ai X -> Y, X and Y in no schema)
//   bigleft   1000 names U1 ... U1000 in schemas {U2i-1, U2i}, and n
//             lost dependencies (U1 ... U1000 less Uk) -> Uk, k = 1, 4,
//             7, ...: every left side holds nearly every name, each a hub
//   bigschemas a ring U1 -> U2 ... U600 -> U1, and n schemas, the j-th
//             every name but U(j mod 600 + 1): each name of each schema is
//             a key of it
//   skipchain n schemas {Ai, Ai+2} and the lost Ai -> Ai+1: each Z is
//             every other name from Ai on
//   lostchain n schemas {Ai, Ai+1, Ci}, a chain Ai -> Ai+1, and the lost
//             Ai E -> Ci, E in no schema: each side's Z holds the next side
//   giant     random, denser: n dependencies over n/5 names, n/10 schemas
//             of 3-8 names, all preserved; single-name left sides make one
//             giant cycle that most closures run into
// "reversed" writes a pairs chain from its far end back, so that the names
// come in the other order. "widened" adds to a pairs chain, for each i,
// the lost Ai, Bi, Ci -> U, with {Ci, Di} a schema and U in none.
// "broken" makes a variant that is not preserved: it drops a schema the
// verdict needs (or, for embedded and random, adds the schema (B1, B2) and
// the dependency A0 -> B1, which only a walk through every schema that A0
// reaches can tell unpreserved).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "preserve/PreservationEngine.h"
#include "problem/Problem.h"

namespace {

std::string out;
bool streaming = true;  // write out as it grows, unless it must be edited first

void name(long i) {
  out += 'A';
  out += std::to_string(i);
}

void line_end() {
  out += '\n';
  if (streaming && out.size() > (1 << 20)) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  }
}

void dependency(long left, long right) {
  name(left);
  out += " -> ";
  name(right);
  line_end();
}

void pair_schemas(long n, long skipped) {
  for (long i = 1; i < n; ++i) {
    if (i == skipped) continue;
    out += '(';
    name(i);
    out += ", ";
    name(i + 1);
    out += ')';
    line_end();
  }
  line_end();
}

void write_list(const std::vector<long>& names, const char* separator) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += separator;
    name(names[i]);
  }
}

// Where a random dependency's names come from: any name, the names of one
// schema, or the left side from one schema and the right from any name.
enum class Sides { kAnywhere, kInside, kLeftInside };

// Random problems: schemas of random names, then dependencies; every name
// stands in some schema, so only `broken` leaves a dependency unpreserved.
void random_family(long dependencies, long names, long schemas, int minWidth, int maxWidth,
                   Sides sides, bool broken, std::mt19937_64& random) {
  auto below = [&](long n) { return static_cast<long>(random() % static_cast<unsigned long>(n)); };
  std::vector<std::vector<long>> members(static_cast<std::size_t>(schemas));
  for (long a = 0; a < names; ++a) members[static_cast<std::size_t>(a % schemas)].push_back(a);
  for (auto& schema : members) {
    const long width = minWidth + below(maxWidth - minWidth + 1);
    while (static_cast<long>(schema.size()) < width) schema.push_back(below(names));
    out += '(';
    write_list(schema, ", ");
    out += ')';
    line_end();
  }
  if (broken) out += "(B1, B2)\n";
  line_end();
  std::vector<long> left, right;
  for (long d = 0; d < dependencies; ++d) {
    const auto& schema = members[static_cast<std::size_t>(below(schemas))];
    auto pick = [&](bool inside) {
      return inside ? schema[static_cast<std::size_t>(below(static_cast<long>(schema.size())))]
                    : below(names);
    };
    left.assign(static_cast<std::size_t>(1 + below(3)), 0);
    for (auto& a : left) a = pick(sides != Sides::kAnywhere);
    right.assign(static_cast<std::size_t>(1 + below(2)), 0);
    for (auto& a : right) a = pick(sides == Sides::kInside);
    write_list(left, ", ");
    out += " -> ";
    write_list(right, ", ");
    line_end();
  }
  if (broken) out += "A0 -> B1\n";
}

// Writes each schema line of `text` `times` times over; with `lessALastName`,
// the copies lack the line's last name.
std::string with_schema_copies(const std::string& text, int times, bool lessALastName) {
  const std::size_t sectionEnd = text.find("\n\n") + 1;
  std::string result;
  for (std::size_t at = 0; at < sectionEnd;) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    const std::size_t lastComma = line.rfind(',');
    const std::string copy =
        lessALastName && lastComma != std::string::npos ? line.substr(0, lastComma) + ")" : line;
    result += line + "\n";
    for (int k = 1; k < times; ++k) result += copy + "\n";
    at = end + 1;
  }
  return result + text.substr(sectionEnd);
}

// Drops the dependency lines of `text` that are not preserved, until all
// that are left are.
std::string keep_preserved(std::string text) {
  for (;;) {
    const depkeep::Problem problem = depkeep::read_problem(text);
    depkeep::PreservationEngine engine(*problem.decomposition, *problem.dependencies);
    const std::size_t sectionEnd = text.find("\n\n") + 2;
    std::string kept = text.substr(0, sectionEnd);
    bool dropped = false;
    std::size_t start = sectionEnd;
    for (int i = 0; i < problem.dependencies->count(); ++i) {
      const std::size_t end = text.find('\n', start) + 1;
      if (engine.preserves(i)) {
        kept.append(text, start, end - start);
      } else {
        dropped = true;
      }
      start = end;
    }
    if (!dropped) return text;
    text = std::move(kept);
  }
}

void names_line(std::initializer_list<std::string> names, const char* before, const char* after) {
  out += before;
  bool first = true;
  for (const auto& n : names) {
    if (!first) out += ", ";
    first = false;
    out += n;
  }
  out += after;
}

std::string named(char letter, long i) { return letter + std::to_string(i); }

// A chain of n steps over pairs (Ai, Bi); `ownTargets` gives each left side
// a target Ti of its own instead of the shared T. `broken` drops the far
// end's schema of the first step's target. `widened` adds Ai, Bi, Ci -> U
// for each i, with Ci in a schema {Ci, Di} and U in none: lost, so each
// of their walks runs to the fixpoint down the chain, which the walks of
// the pairs left as soon as they reached T.
void pair_chain(long n, bool ownTargets, bool reversed, bool broken, bool widened) {
  auto target = [&](long i) { return ownTargets ? named('T', i) : std::string("T"); };
  auto step = [&](long i, bool schemas) {
    const std::string a = named('A', i), b = named('B', i);
    if (i < n) {
      const std::string a2 = named('A', i + 1), b2 = named('B', i + 1);
      if (schemas) {
        names_line({a, b, a2}, "(", ")");
        line_end();
        names_line({a, b, b2}, "(", ")");
        line_end();
      } else {
        names_line({a, b}, "", " -> ");
        out += a2;
        line_end();
        names_line({a, b}, "", " -> ");
        out += b2;
        line_end();
        names_line({a, b}, "", " -> ");
        out += target(i);
        line_end();
      }
    }
    // The far end gives every target.
    const long first = ownTargets ? 1 : n;
    for (long j = first; i == n && j <= n; ++j) {
      if (schemas) {
        if (broken && j == first) continue;
        names_line({a, b, target(j)}, "(", ")");
      } else {
        names_line({a, b}, "", " -> ");
        out += target(j);
      }
      line_end();
    }
  };
  for (int part = 0; part < 2; ++part) {
    for (long k = 1; k <= n; ++k) step(reversed ? n + 1 - k : k, part == 0);
    for (long i = 1; widened && i <= n; ++i) {
      if (part == 0) {
        names_line({named('C', i), named('D', i)}, "(", ")");
      } else {
        names_line({named('A', i), named('B', i), named('C', i)}, "", " -> U");
      }
      line_end();
    }
    if (part == 0) line_end();
  }
}

void funnel(long n, bool broken) {
  const std::string t = "T";
  for (long i = 1; i <= n; ++i) {
    names_line({named('X', i), named('A', 1)}, "(", ")");
    line_end();
  }
  for (long j = 1; j < n; ++j) {
    if (broken && j == n / 2) continue;
    names_line({named('A', j), named('A', j + 1)}, "(", ")");
    line_end();
  }
  names_line({named('A', n), t}, "(", ")");
  line_end();
  line_end();
  for (long i = 1; i <= n; ++i) {
    out += named('X', i) + " -> " + named('A', 1);
    line_end();
  }
  for (long j = 1; j < n; ++j) dependency(j, j + 1);
  out += named('A', n) + " -> " + t;
  line_end();
  for (long i = 1; i <= n; ++i) {
    out += named('X', i) + " -> " + t;
    line_end();
  }
}

// A closed ring over names first..first+n-1 (first from 1): the schemas,
// or the dependencies, forward or backward.
void ring_part(long first, long n, bool schemas, bool backward) {
  for (long k = 0; k < n; ++k) {
    const long a = first + k, b = first + (k + 1) % n;
    if (schemas) {
      names_line({named('A', a), named('A', b)}, "(", ")");
      line_end();
    } else {
      backward ? dependency(b, a) : dependency(a, b);
    }
  }
}

void ring(long n, const std::string& variant) {
  if (variant == "lost") {
    ring(n / 2, "");
    for (long i = 1; i <= n / 2; ++i) out += named('A', i) + " X -> Y\n";
    return;
  }
  const bool backward = variant == "reversed";
  const long size = variant == "rings" ? 50 : n, rings = variant == "rings" ? n / 50 : 1;
  for (int part = 0; part < 2; ++part) {
    for (long r = 0; r < rings; ++r) {
      ring_part(1 + r * size, size, part == 0, backward);
      if (r + 1 < rings) {
        if (part == 0) {
          names_line({named('A', 1 + r * size), named('A', 1 + (r + 1) * size)}, "(", ")");
          line_end();
        } else {
          dependency(1 + r * size, 1 + (r + 1) * size);
        }
      }
    }
    if (part == 0) line_end();
  }
}

void hubs(long n) {
  for (const char* hub : {"K1", "K2"})
    for (long i = 1; i <= n / 4; ++i) {
      names_line({hub, named(hub[1] == '1' ? 'X' : 'Y', i)}, "(", ")");
      line_end();
    }
  line_end();
  for (long i = 0; i < n; ++i) {
    out += "K1 -> K2";
    line_end();
  }
}

// One schema of n names X1 ... Xn and Y, and X1 ... Xn -> Y: reducing
// the left side tries each name with a closure of the rest, and judging
// the schema tries each name of its key.
// ("both": n/2 names a side, X1 ... Xm -> Y1 ... Ym in {X1 ... Ym}:
// asking for each name of one side whether the other holds it, and
// listing the left side again for each right name, cost n^2.)
void wide_key(long n, bool both) {
  const long m = both ? n / 2 : n;
  out += '(';
  for (long i = 1; i <= m; ++i) out += named('X', i) + ", ";
  if (!both) out += "Y";
  for (long i = 1; both && i <= m; ++i) out += (i > 1 ? ", " : "") + named('Y', i);
  out += ")\n\n";
  for (long i = 1; i <= m; ++i) out += named('X', i) + (i < m ? ", " : " -> ");
  if (!both) out += "Y";
  for (long i = 1; both && i <= m; ++i) out += (i > 1 ? ", " : "") + named('Y', i);
  out += '\n';
}

// One schema {K, A1 ... An}, with K -> Ai and Ai -> K: the synthesis
// makes a schema {Ai, K} for each i beside {K, A1 ... An}, and each was
// compared name by name with the long one.
void key_star(long n) {
  out += "(K";
  for (long i = 1; i <= n; ++i) out += ", " + named('A', i);
  out += ")\n\n";
  for (long i = 1; i <= n; ++i) out += "K -> " + named('A', i) + "\n";
  for (long i = 1; i <= n; ++i) out += named('A', i) + " -> K\n";
}

// n schemas (Ai, Bi) with Ai -> Bi: the design account's BCNF split of
// the universe peels one pair off at a time, each off a schema of up to 2n
// names.
void peel(long n) {
  for (long i = 1; i <= n; ++i) {
    names_line({named('A', i), named('B', i)}, "(", ")");
    line_end();
  }
  line_end();
  for (long i = 1; i <= n; ++i) {
    out += named('A', i) + " -> " + named('B', i);
    line_end();
  }
}

// One schema (A1, A2) with A1 -> A2, and n dependencies A1 Bj -> A2: A1
// lies in n left sides, which each walk that takes up A1 counted down.
void left_hub(long n) {
  out += "(A1, A2)\n\nA1 -> A2\n";
  for (long j = 1; j <= n; ++j) {
    out += "A1 " + named('B', j) + " -> A2";
    line_end();
  }
}

// n schemas (B, Ci) and n lost dependencies Zj Wj -> B: each walk listed
// the n schemas that hold its target, and never met one.
void target_hub(long n) {
  for (long i = 1; i <= n; ++i) {
    names_line({"B", named('C', i)}, "(", ")");
    line_end();
  }
  line_end();
  for (long j = 1; j <= n; ++j) {
    out += named('Z', j) + ' ' + named('W', j) + " -> B";
    line_end();
  }
}

// A chain of c = n/100 names in schemas {Ai, Ai+1}, and n dependencies
// A1 Aj Ak -> Ac with j and k at random: left sides of names that each lie
// in many of them, A1 in every one.
void hub_sides(long n, std::mt19937_64& random) {
  const long c = std::max(10L, n / 100);
  for (long i = 1; i < c; ++i) {
    names_line({named('A', i), named('A', i + 1)}, "(", ")");
    line_end();
  }
  line_end();
  for (long i = 1; i < c; ++i) dependency(i, i + 1);
  auto some = [&] { return 2 + static_cast<long>(random() % static_cast<unsigned long>(c - 2)); };
  for (long d = 0; d < n; ++d) {
    const long j = some(), k = some();
    out += "A1 " + named('A', j) + ' ' + named('A', k) + " -> " + named('A', c);
    line_end();
  }
}

// n one-name schemas (Ai) on a ring Ai -> Ai+1, and (C) with D -> C: every
// row's closure is the ring, and none reaches C, so each row was closed
// in full.
void lone_ring(long n) {
  for (long i = 1; i <= n; ++i) {
    out += '(' + named('A', i) + ')';
    line_end();
  }
  out += "(C)\n\n";
  for (long i = 1; i <= n; ++i) {
    out += named('A', i) + " -> " + named('A', i % n + 1);
    line_end();
  }
  out += "D -> C\n";
}

void star(long n, const std::string& variant) {
  for (long i = 1; i <= n; ++i) {
    names_line({"K", named('A', i)}, "(", ")");
    line_end();
  }
  names_line({"A1", "C"}, "(", ")");
  line_end();
  line_end();
  const long copies = variant == "repeated" ? 8 : 1;
  if (variant == "chain") {
    out += "K -> A1";
    line_end();
    for (long i = 1; i < n; ++i) dependency(i, i + 1);
  } else {
    for (long c = 0; c < copies; ++c) {
      out += "K ->";
      for (long i = 1; i <= n; ++i) out += ' ' + named('A', i);
      line_end();
    }
  }
  out += "C -> K";
  line_end();
}

// The name table's former hash, unkeyed: h = C ^ length, then for each
// 8-byte word h = mix(h ^ word) * M1, and at the end mix(mix(h ^ tail) * M2).
// Every step can be undone, so names of 16 bytes (two words, no tail) can
// be made whose hashes share their low 24 bits: one home slot for all.
std::uint64_t old_mix(std::uint64_t h) {
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  return h ^ (h >> 32);
}
std::uint64_t inverse(std::uint64_t odd) {
  std::uint64_t x = odd;
  for (int i = 0; i < 6; ++i) x *= 2 - odd * x;
  return x;
}
std::uint64_t old_unmix(std::uint64_t h) {
  h ^= h >> 32;
  h *= inverse(0xD6E8FEB86659FD93ull);
  return h ^ (h >> 32);
}

void hashflood(long n) {
  const std::uint64_t m1 = 0xBF58476D1CE4E5B9ull, m2 = 0x94D049BB133111EBull;
  const char first[9] = "Hflood00";
  std::uint64_t word0;
  std::memcpy(&word0, first, 8);
  const std::uint64_t h1 = old_mix((0x9E3779B97F4A7C15ull ^ 16) ^ word0) * m1;
  std::vector<std::string> names;
  for (std::uint64_t k = 0; static_cast<long>(names.size()) < n; ++k) {
    const std::uint64_t wanted = (k << 24) | 0x5A5A5Au;
    const std::uint64_t beforeLast = old_unmix(old_unmix(wanted) * inverse(m2));
    const std::uint64_t word1 = old_unmix(beforeLast * inverse(m1)) ^ h1;
    char text[16];
    std::memcpy(text, first, 8);
    std::memcpy(text + 8, &word1, 8);
    // Bytes that would end, quote or split a name are left out.
    if (std::any_of(text + 8, text + 16,
                    [](char c) { return std::strchr(" ,()\n\r'->", c) != nullptr; }))
      continue;
    names.emplace_back(text, 16);
  }
  for (const std::string& text : names) {
    out += text;
    line_end();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(
        stderr,
        "usage: depkeep_generate embedded|cycle|chain|walk|random|pairs|pairs_own|"
        "funnel|ring|star|hashflood|hubs|hubsides|peel|widekey|keystar|lefthub|targethub|lonering|"
        "keypairs|"
        "dense|wideschemas|nested|emptyleft|bigleft|bigschemas|lostchain|skipchain|"
        "giant SIZE "
        "[broken|reversed|widened|rings|chain|repeated|lossy|copied|both]\n");
    return 2;
  }
  const std::string family = argv[1];
  const long n = std::atol(argv[2]);
  const std::string variant = argc > 3 ? argv[3] : "";
  const bool broken = variant == "broken";
  const bool reversed = variant == "reversed";
  std::mt19937_64 random(static_cast<unsigned long>(n) * 7919 + family.size());
  if (n < 4) return 2;
  if (family == "cycle") {
    pair_schemas(n, broken ? n - 1 : 0);
    for (long i = 1; i < n; ++i) dependency(i, i + 1);
    dependency(n, 1);
  } else if (family == "chain") {
    pair_schemas(n, broken ? n / 2 : 0);
    for (long i = 1; i < n; ++i) dependency(i, i + 1);
    for (long j = 3; j <= n; ++j) dependency(1, j);
  } else if (family == "walk") {
    pair_schemas(n, broken ? n / 2 : 0);
    for (long i = 1; i < n; ++i) dependency(i, i + 1);
    for (long i = 1; i + 1 < n; ++i) dependency(i, n);
  } else if (family == "embedded") {
    random_family(n, n / 2, std::max(1L, n / 100), 300, 300, Sides::kInside, broken, random);
  } else if (family == "random") {
    streaming = false;
    const bool lossy = variant == "lossy" || variant == "copied";
    random_family(n, std::max(20L, n / 10), std::max(1L, n / 20), lossy ? 3 : 6, lossy ? 6 : 20,
                  Sides::kAnywhere, false, random);
    if (!lossy) out = keep_preserved(out);
    if (variant == "copied") out = with_schema_copies(out, 2, true);
    if (variant == "repeated") out = with_schema_copies(out, 20, false);
    if (broken) {
      out += "A0 -> B1\n";
      out.insert(out.find("\n\n") + 1, "(B1, B2)\n");
    }
  } else if (family == "giant") {
    streaming = false;
    random_family(n, std::max(20L, n / 5), std::max(1L, n / 10), 3, 8, Sides::kAnywhere, false,
                  random);
    out = keep_preserved(out);
  } else if (family == "pairs" || family == "pairs_own") {
    pair_chain(n, family == "pairs_own", reversed, broken, variant == "widened");
  } else if (family == "keypairs") {
    std::string deps;
    out += '(';
    for (long i = 1; i <= n; ++i) {
      names_line({named('A', i), named('B', i)}, i > 1 ? ", " : "", "");
      deps += named('A', i) + " -> " + named('B', i) + '\n';
      deps += named('B', i) + " -> " + named('A', i) + '\n';
    }
    out += ")\n\n" + deps;
  } else if (family == "dense") {
    random_family(n, 200, 20, 30, 30, Sides::kAnywhere, broken, random);
  } else if (family == "wideschemas") {
    random_family(n, std::max(20L, n / 25), std::max(1L, n / 1600), 120, 120, Sides::kLeftInside,
                  broken, random);
  } else if (family == "nested") {
    const long names = std::max(10L, n / 25);
    for (long k = 10; k <= names; k += 10) {
      std::vector<long> schema(static_cast<std::size_t>(k));
      for (long a = 0; a < k; ++a) schema[static_cast<std::size_t>(a)] = a;
      out += '(';
      write_list(schema, ", ");
      out += ')';
      line_end();
    }
    line_end();
    auto below = [&](long m) {
      return static_cast<long>(random() % static_cast<unsigned long>(m));
    };
    for (long d = 0; d < n; ++d) {
      name(below(names));
      out += " -> ";
      name(below(names));
      line_end();
    }
  } else if (family == "skipchain") {
    for (long i = 1; i <= n; ++i) {
      names_line({named('A', i), named('A', i + 2)}, "(", ")");
      line_end();
    }
    line_end();
    for (long i = 1; i <= n; ++i) out += named('A', i) + " -> " + named('A', i + 1) + '\n';
  } else if (family == "lostchain") {
    for (long i = 1; i <= n; ++i) {
      names_line({named('A', i), named('A', i + 1), named('C', i)}, "(", ")");
      line_end();
    }
    line_end();
    for (long i = 1; i <= n; ++i) out += named('A', i) + " -> " + named('A', i + 1) + '\n';
    for (long i = 1; i <= n; ++i) out += named('A', i) + " E -> " + named('C', i) + '\n';
  } else if (family == "bigschemas") {
    constexpr long kNames = 600;
    auto u = [](long i) { return named('U', i); };
    for (long j = 0; j < n; ++j) {
      const long k = 1 + j % kNames;
      out += '(';
      bool first = true;
      for (long i = 1; i <= kNames; ++i) {
        if (i == k) continue;
        if (!first) out += ", ";
        first = false;
        out += u(i);
      }
      out += ')';
      line_end();
    }
    line_end();
    for (long i = 1; i <= kNames; ++i) {
      out += u(i) + " -> " + u(i % kNames + 1);
      line_end();
    }
  } else if (family == "bigleft") {
    constexpr long kNames = 1000;
    auto u = [](long i) { return named('U', i); };
    for (long i = 1; i < kNames; i += 2) {
      names_line({u(i), u(i + 1)}, "(", ")");
      line_end();
    }
    line_end();
    for (long j = 0; j < n; ++j) {
      const long k = 1 + 3 * j % kNames;
      for (long i = 1; i <= kNames; ++i)
        if (i != k) out += u(i) + ' ';
      out += "-> " + u(k);
      line_end();
    }
  } else if (family == "emptyleft" && variant == "apart") {
    const long m = n / 3;
    for (long i = 1; i <= m; ++i) {
      names_line({named('A', i), named('B', i)}, "(", ")");
      line_end();
    }
    line_end();
    for (long i = 1; i <= m; ++i) out += "-> " + named('D', i) + '\n';
    for (long i = 1; i <= m; ++i) {
      out += named('A', i) + " -> " + named('B', i) + '\n';
      out += named('B', i) + " -> " + named('A', i) + '\n';
    }
  } else if (family == "emptyleft" && variant == "lost") {
    const long m = n / 2;
    for (long i = 1; i <= m; ++i) {
      names_line({named('A', i), named('B', i)}, "(", ")");
      line_end();
    }
    line_end();
    for (long i = 1; i <= m; ++i) out += "-> " + named('A', i) + '\n';
    for (long i = 1; i < m; ++i) out += named('B', i) + " -> " + named('B', i + 1) + '\n';
  } else if (family == "emptyleft" && variant == "ring") {
    const long m = n / 2;
    auto a = [m](long i) { return named('A', (i - 1) % m + 1); };
    for (long i = 1; i <= m; ++i) {
      names_line({a(i), a(i + 1)}, "(", ")");
      line_end();
    }
    line_end();
    out += "-> A1\n";
    for (long i = 1; i <= m; ++i) out += a(i) + " -> " + a(i + 1) + '\n';
    for (long i = 1; i <= m; ++i) out += a(i) + " X -> Y\n";
  } else if (family == "emptyleft" && variant == "random") {
    const long schemas = 3 * n / 40, names = 71 * n / 500;
    auto some = [&] {
      return named('N', static_cast<long>(random() % static_cast<unsigned long>(names)));
    };
    for (long j = 0; j < schemas; ++j) {
      names_line({some(), some(), some(), some()}, "(", ")");
      line_end();
    }
    line_end();
    for (long d = 0; d < n; ++d) out += some() + " " + some() + " -> " + some() + '\n';
    for (long d = 0; d < n / 10; ++d) out += "-> " + some() + '\n';
  } else if (family == "emptyleft") {
    const long m = 2 * n / 3;
    pair_schemas(m, broken ? m / 2 : 0);
    for (long i = 1; i <= m; i += 2) {
      out += "-> ";
      name(i);
      line_end();
    }
    for (long i = 1; i < m; ++i) dependency(i, i + 1);
  } else if (family == "funnel") {
    funnel(n, broken);
  } else if (family == "ring") {
    ring(n, variant);
  } else if (family == "star") {
    star(n, variant);
  } else if (family == "hashflood") {
    hashflood(n);
  } else if (family == "hubs") {
    hubs(n);
  } else if (family == "hubsides") {
    hub_sides(n, random);
  } else if (family == "peel") {
    peel(n);
  } else if (family == "widekey") {
    wide_key(n, variant == "both");
  } else if (family == "keystar") {
    key_star(n);
  } else if (family == "lonering") {
    lone_ring(n);
  } else if (family == "lefthub") {
    left_hub(n);
  } else if (family == "targethub") {
    target_hub(n);
  } else {
    std::fprintf(stderr, "unknown family: %s\n", family.c_str());
    return 2;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
