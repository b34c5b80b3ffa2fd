/*
 * Tells in Hungarian prose whether joining the projections onto the schemas gives back just the
 * original rows, and why. The verdict comes first, then the account's certificate picks the one
 * form of evidence to write: chase steps, a name out of reach per schema, the final tableau or two
 * tuples. Nothing is decided here: the evidence is read from the finished account, and names and
 * schemas are worded through ProblemText. Long evidence is cut short, so the text stays readable
 * for large problems.
 */
#include "report/LosslessExplanation.h"

#include <algorithm>
#include <string>
#include <vector>

#include "report/ProblemText.h"

namespace depkeep {

namespace {

// The final tableau is drawn while it is this small.
constexpr std::size_t kTableRows = 20;
// Counts names only, as the row labels take a column of their own. Both limits are inclusive: 20
// rows by 12 names are still drawn, 13 names are not.
constexpr std::size_t kTableColumns = 12;

// Rows are numbered from 0 in the account and from 1 in the text: row 0 gives "1. sor".
std::string row_name(int row) { return std::to_string(row + 1) + ". sor"; }

void explain_steps(const ProblemText& text, const LosslessAccount& account, TextStream& out) {
  out << "Igen: az " << text.schema(account.row) << " sora a tablaban ";
  // With no steps the row was full from the start, so the text ends here, before it announces a
  // list.
  if (account.steps.empty()) {
    out << "mar kezdetben minden semabeli neven megkulonboztetett (a).\n";
    return;
  }
  out << "teljes lesz (minden semabeli neven\nmegkulonboztetett, a) a lancolas (chase) alabbi "
         "lepesei utan, igy a vetuletek\nosszekapcsolasa nem ad uj sort. A tabla sorai a semak "
         "sorai, fajlbeli soruk szerint.\n";
  std::size_t number = 0;
  for (const ChaseStep& step : account.steps) {
    // Tested before the number grows, so exactly kExplained steps are written and the remainder is
    // at least 1: with kExplained + 1 steps, the closing line counts one.
    if (number == ProblemText::kExplained) {
      out << "  " << ProblemText::moreSteps(account.steps.size() - number) << '\n';
      break;
    }
    out << "  " << ++number << ". " << text.dependency(step.dependency, ProblemText::kListedNames)
        << " (" << text.dependencyLine(step.dependency) << "): a(z) " << row_name(step.rows[0])
        << " es a(z) " << row_name(step.rows[1])
        << " egyezik a bal oldalon, ezert egyenlove valik: "
        << text.list(step.names, ProblemText::kListedNames) << '\n';
  }
}

// Needs account.outside to hold one name for each schema shown, in schema order.
void explain_outside(const Problem& problem, const ProblemText& text,
                     const LosslessAccount& account, TextStream& out) {
  out << "Nem: a lancolas (chase) egy sort csak a semaja neveinek lezartjan belul tehet\n"
         "megkulonboztetette, es minden semahoz van a semak kozott ezen kivul eso nev:\n";
  const int schemas = problem.decomposition->count();
  const int shown = std::min(schemas, static_cast<int>(ProblemText::kExplained));
  for (int j = 0; j < shown; ++j)
    out << "  " << text.schema(j) << ": " << text.name(account.outside[static_cast<std::size_t>(j)])
        << '\n';
  if (shown < schemas)
    out << "  " << ProblemText::notExplained(static_cast<std::size_t>(schemas - shown), "sema")
        << '\n';
  out << "Ellenpelda mindegyikhez: ket sor, amely pontosan a lezarton egyezik, kielegiti\n"
         "a fuggosegeket, igy a lancolas minden egyenlosege ervenyes benne, es a sor\n"
         "sosem lesz teljes.\n";
}

void explain_tableau(const Problem& problem, const ProblemText& text,
                     const LosslessAccount& account, TextStream& out) {
  const auto& rows = account.tableau;
  // Without schemas there is no table to serve as a counterexample, so this must come before the
  // text that presents one.
  if (rows.empty()) {
    out << "Nem: nincs sema, nincs mit osszekapcsolni.\n";
    return;
  }
  out << "Nem: a lancolas (chase) utan egyik sor sem teljes. A tabla mint relacio\n"
         "kielegiti az osszes fuggoseget, a vetuleteinek osszekapcsolasa megis tartalmazza\n"
         "a csupa a sort, amely nincs benne: ez az ellenpelda.\n";
  // The columns: every name the tableau lists, in id order.
  const std::size_t nameCount = problem.dependencies->table()->size();
  std::vector<char> listed(nameCount, 0);
  for (const TableauRow& row : rows) {
    for (NameId id : row.distinguished) listed[id] = 1;
    for (const auto& cell : row.shared) listed[cell.first] = 1;
  }
  // Gives every name of a schema a column, even one that no row lists.
  for (int j = 0; j < problem.decomposition->count(); ++j)
    for (NameId id : problem.decomposition->ids(j)) listed[id] = 1;
  std::vector<NameId> columns;
  for (NameId id = 0; id < nameCount; ++id)
    if (listed[id]) columns.push_back(id);
  // The argument is already written by now, so a large table loses only its drawing.
  if (rows.size() > kTableRows || columns.size() > kTableColumns) {
    out << "(A tabla itt nagy lenne: a teljes tabla: --json.)\n";
    return;
  }
  out << "a: megkulonboztetett; s1, s2, ...: oszlopon belul kozos jelek; -: a sor sajat jele.\n";
  std::vector<std::vector<std::string>> table{{""}};
  for (NameId id : columns) table[0].emplace_back(text.name(id));
  for (std::size_t j = 0; j < rows.size(); ++j) {
    // Indexed by name id, not by column, so the marks need no mapping. With names 0 to 2 as
    // columns, 0 distinguished and 2 shared under number 1, the cells read a, -, s1.
    std::vector<std::string> cells(nameCount, "-");
    for (NameId id : rows[j].distinguished) cells[id] = "a";
    for (const auto& [id, number] : rows[j].shared) cells[id] = "s" + std::to_string(number);
    table.push_back({row_name(static_cast<int>(j))});
    for (NameId id : columns) table.back().push_back(cells[id]);
  }
  ProblemText::table(out, table, " ");
}

// For example, with schemas {A, B} and {B, C}, X = {B}, t1 adding A and t2 adding C, the first
// projection of t1 and the second of t2 join into a row of a's that neither tuple is.
void explain_two_tuples(const ProblemText& text, const LosslessAccount& account, TextStream& out) {
  const std::size_t limit = ProblemText::kListedNames;
  out << "Nem: ket sor, t1 es t2, pontosan az X halmazon egyezik, es X zart (amelyik\n"
         "fuggoseg bal oldala X-ben van, annak a jobb oldala is), igy a ket sor kielegiti\n"
         "az osszes fuggoseget:\n"
      << "  X = {" << text.list(account.agree, limit) << "}\n"
      << "  t1 megkulonboztetett X-en es ezeken: " << text.list(account.first, limit) << '\n'
      << "  t2 megkulonboztetett X-en es ezeken: " << text.list(account.second, limit) << '\n'
      << "Minden sema X-en kivuli nevei az egyik sor megkulonboztetett nevei koze esnek,\n"
         "igy a vetuletek osszekapcsolasa tartalmazza a csupa a sort, amely egyik sor sem:\n"
         "ez az ellenpelda.\n";
}

}  // namespace

// The account's two fields must agree: the text for kSteps says yes and that for each other
// certificate says no, whatever the verdict line says.
void explain_lossless(const Problem& problem, const ProblemText& text,
                      const LosslessAccount& account, TextStream& out) {
  out << "Veszteseg nelkuli osszekapcsolas: " << (account.lossless ? "igen" : "nem") << ".\n";
  // There is no default: a certificate without a case here would leave the verdict line with no
  // evidence after it.
  switch (account.certificate) {
    case LosslessAccount::Certificate::kSteps:
      explain_steps(text, account, out);
      break;
    case LosslessAccount::Certificate::kOutside:
      explain_outside(problem, text, account, out);
      break;
    case LosslessAccount::Certificate::kTableau:
      explain_tableau(problem, text, account, out);
      break;
    case LosslessAccount::Certificate::kTableauOmitted:
      // The division drops any part of a million, so a limit of 2500000 would read as 2.
      out << "Nem: egyik sor sem lehet teljes; a vegso tabla tobb mint "
          << LosslessAccount::kTableauLimit / 1000000 << " millio nevet tartalmazna,\n"
          << "ezert a --json sem irja ki.\n";
      break;
    case LosslessAccount::Certificate::kTwoTuples:
      explain_two_tuples(text, account, out);
      break;
  }
}

}  // namespace depkeep
