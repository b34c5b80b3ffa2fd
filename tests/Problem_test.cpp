// Reading a problem from its text: the lines cut in memory, the echo, and
// the two sections read apart (on two threads for large problems) and joined
// onto one name table, all against the line-by-line stream readers.

#include "problem/Problem.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/AdbException.h"
#include "base/LineReader.h"
#include "files/FileTools.h"
#include "files/MemoryInput.h"

namespace depkeep {
namespace {

// Random text from pieces that matter to the format: names, separators,
// quotes, arrows and every kind of line end.
std::string random_text(std::mt19937& random, int pieces) {
  static const char* const kPieces[] = {"A",  "B",    "C",  "x y",  " ",        ",",        "(",
                                        ")",  "'",    "->", "-",    ">",        "\n",       "\n",
                                        "\n", "\r\n", "\r", "\n\n", "\r\n\r\n", "A -> B\n", "\t"};
  std::string text;
  for (int i = 0; i < pieces; ++i) text += kPieces[random() % std::size(kPieces)];
  return text;
}

TEST(ProblemTextTest, LinesCutInMemoryAreTheLinesReadFromAStream) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    const std::string text = random_text(random, static_cast<int>(random() % 30));
    std::vector<std::string> fromStream, inMemory;
    MemoryInput in(text);
    for (std::string line; read_line(in, line);) fromStream.push_back(line);
    std::size_t position = 0;
    for (std::string_view line; next_line(text, position, line);) inMemory.emplace_back(line);
    EXPECT_EQ(inMemory, fromStream) << text;

    std::ostringstream lineByLine, whole;
    MemoryInput echo(text);
    copy_content(echo, lineByLine);
    copy_lines(text, whole);
    EXPECT_EQ(whole.str(), lineByLine.str()) << text;
  }
}

// What a reading gives, or the failure it stops with.
struct Reading {
  std::vector<std::vector<NameId>> schemas, lefts, rights;
  std::vector<std::string> names;  // by id
  std::string failure;
  bool operator==(const Reading& other) const {
    return schemas == other.schemas && lefts == other.lefts && rights == other.rights &&
           names == other.names && failure == other.failure;
  }
};

std::vector<NameId> ids_of(const AttributeSet& set) { return {set.ids().begin(), set.ids().end()}; }

Reading reading_of(const Decomposition& decomposition, const Dependencies& dependencies) {
  Reading reading;
  EXPECT_EQ(decomposition.table(), dependencies.table());
  for (int j = 0; j < decomposition.count(); ++j) {
    reading.schemas.push_back(ids_of(decomposition.get(j)));
    EXPECT_EQ(ids_of(decomposition.get(j)),
              std::vector<NameId>(decomposition.ids(j).begin(), decomposition.ids(j).end()));
  }
  for (int i = 0; i < dependencies.count(); ++i) {
    reading.lefts.push_back(ids_of(dependencies.get(i).left()));
    reading.rights.push_back(ids_of(dependencies.get(i).right()));
    EXPECT_EQ(reading.lefts.back(),
              std::vector<NameId>(dependencies.leftIds(i).begin(), dependencies.leftIds(i).end()));
    EXPECT_EQ(reading.rights.back(), std::vector<NameId>(dependencies.rightIds(i).begin(),
                                                         dependencies.rightIds(i).end()));
  }
  const NameTable& table = *dependencies.table();
  for (NameId id = 0; id < table.size(); ++id) reading.names.emplace_back(table.name(id));
  return reading;
}

// The stream readers, one line after another into one table.
Reading read_from_stream(const std::string& text) {
  try {
    std::istringstream in(text);
    const Decomposition decomposition(&in);
    const Dependencies dependencies(&in, decomposition.table(), decomposition.linesRead() + 1);
    return reading_of(decomposition, dependencies);
  } catch (const AdbException& failure) {
    return {{}, {}, {}, {}, failure.getMessage()};
  }
}

Reading read_as_problem(const std::string& text, std::size_t parallelFrom) {
  try {
    const Problem problem = read_problem(text, parallelFrom);
    return reading_of(*problem.decomposition, *problem.dependencies);
  } catch (const AdbException& failure) {
    return {{}, {}, {}, {}, failure.getMessage()};
  }
}

TEST(ProblemTextTest, SectionsReadApartGiveTheIdsOfReadingInOrder) {
  // Names first seen in either section, repeated within a side, CRLF and
  // lone CR, arrowless lines (failing with their line number) and empty
  // lines anywhere; read on one thread and on two.
  std::mt19937 random(11);
  int failures = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::string text = random_text(random, static_cast<int>(random() % 40));
    const Reading expected = read_from_stream(text);
    failures += !expected.failure.empty();
    EXPECT_EQ(read_as_problem(text, kReadInParallelFrom), expected) << text;
    EXPECT_EQ(read_as_problem(text, 0), expected) << text;
  }
  EXPECT_GT(failures, 100);  // the arrowless lines were met
}

TEST(ProblemTextTest, LargeSectionsReadOnTwoThreadsAgree) {
  // Both sections well past a batch of lines, the second with names of its
  // own and a failure far into it.
  std::string text;
  for (int j = 0; j < 3000; ++j)
    text += "(S" + std::to_string(j) + ", S" + std::to_string(j + 1) + ")\r\n";
  text += "\n";
  for (int i = 0; i < 20000; ++i)
    text += "S" + std::to_string(i % 3001) + ", D" + std::to_string(i % 777) + " -> D" +
            std::to_string(i) + (i % 3 ? "\n" : "\r\n");
  EXPECT_EQ(read_as_problem(text, 0), read_from_stream(text));
  const std::string failing = text + "A -> B\nD1 D2\n";
  EXPECT_EQ(read_as_problem(failing, 0).failure, "Hianyzo \"->\" a(z) 23003. sorban: D1 D2");
  EXPECT_EQ(read_as_problem(failing, 0), read_from_stream(failing));
}

TEST(ProblemTextTest, MovedDependenciesKeepTheirRecords) {
  std::istringstream in("X -> Y Z\nA -> X\n");
  Dependencies dependencies(&in);
  const Dependency& first = dependencies.get(0);  // the records are made now
  auto names = std::make_shared<NameTable>();
  names->intern("A");
  names->intern("Q");
  dependencies.moveTo(names);
  EXPECT_EQ(dependencies.table(), names);
  EXPECT_EQ(&dependencies.get(0), &first);
  EXPECT_EQ(first.left().table(), names);
  EXPECT_EQ(first.right().toString(), "Y,Z");
  EXPECT_EQ(ids_of(dependencies.get(1).left()), std::vector<NameId>{0});  // A
  EXPECT_EQ(ids_of(first.left()), std::vector<NameId>{2});                // X, after A and Q
  EXPECT_EQ(names->size(), 5u);
}

}  // namespace
}  // namespace depkeep
