#include "report/DesignJson.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace depkeep {

namespace {

// Indexed like `fails` and `violations` of a schema design, so the order must stay the same in all
// three; index 2 is the form whose violation carries a key.
constexpr const char* kFormKeys[3] = {"BCNF", "3NF", "2NF"};

// The pieces are the program's own keys and punctuation, integers, and
// names encoded once for the whole document.
class DesignWriter {
 public:
  DesignWriter(const Problem& problem, const EncodedNames& names, TextStream& out)
      : problem_(problem), names_(names), out_(out) {}

  void write(const DesignAccount& account) {
    out_.raw(",\"universe\":{");
    names("\"names\":", account.universe);
    schema(account.universeDesign);
    out_.raw('}');

    // A line that repeats an earlier one word for word refers to its
    // account: 300,000 blank schema lines were 40 times as long in JSON.
    out_.raw(",\"schemas\":[");
    for (std::size_t j = 0; j < account.schemas.size(); ++j) {
      out_.raw(j == 0 ? "{\"line\":" : ",{\"line\":");
      out_.integer(static_cast<std::int64_t>(j) + 1);
      if (j < account.sameAs.size() && account.sameAs[j] >= 0) {
        out_.raw(",\"as\":");
        out_.integer(static_cast<std::int64_t>(account.sameAs[j]) + 1);
      } else {
        schema(account.schemas[j]);
      }
      out_.raw('}');
    }
    out_.raw(']');

    // A part the step budget cut short is null: an empty list would claim
    // an answer.
    out_.raw(",\"cover\":");
    if (!account.coverDone) {
      out_.raw("null");
    } else {
      out_.raw('[');
      for (std::size_t d = 0; d < account.cover.size(); ++d) {
        const CoverDependency& dependency = account.cover[d];
        out_.raw(d == 0 ? "{" : ",{");
        names("\"left\":", dependency.left);
        out_.raw(",\"right\":[");
        name(dependency.right);
        out_.raw("]}");
      }
      out_.raw(']');
    }

    out_.raw(",\"synthesis\":");
    schemaListOrNull(account.synthesisDone, account.synthesis);

    out_.raw(",\"bcnf\":");
    if (!account.bcnfDone) {
      out_.raw("null");
    } else {
      out_.raw("{\"schemas\":");
      schemaList(account.bcnf);
      out_.raw(",\"lost\":[");
      for (std::size_t k = 0; k < account.bcnfLost.size(); ++k) {
        if (k > 0) out_.raw(',');
        out_.integer(problem_.dependencies->lineNumber(account.bcnfLost[k]));
      }
      out_.raw("]}");
    }

    out_.raw(",\"repair\":");
    schemaListOrNull(account.repairDone, account.repair);
  }

 private:
  void name(NameId id) {
    // This id has no entry among the encoded names, so it must be caught before data() and size()
    // index with it. Other names already carry their quotes and escapes and need none here.
    if (id == NameTable::kNoName) {
      out_.raw("null");
      return;
    }
    out_.raw(std::string_view(names_.data(id), names_.size(id)));
  }

  // KEY[NAME,...], where `key` is "text": or empty.
  void names(std::string_view key, const NameList& ids) {
    out_.raw(key);
    out_.raw('[');
    for (std::size_t k = 0; k < ids.size(); ++k) {
      if (k > 0) out_.raw(',');
      name(ids[k]);
    }
    out_.raw(']');
  }

  // [{"names":[...]},...]
  void schemaList(const std::vector<NameList>& schemas) {
    out_.raw('[');
    for (std::size_t k = 0; k < schemas.size(); ++k) {
      out_.raw(k == 0 ? "{" : ",{");
      names("\"names\":", schemas[k]);
      out_.raw('}');
    }
    out_.raw(']');
  }

  // With `done` false the list is not looked at, whatever it holds.
  void schemaListOrNull(bool done, const std::vector<NameList>& schemas) {
    if (done) {
      schemaList(schemas);
    } else {
      out_.raw("null");
    }
  }

  // The members of a judged schema, the universe's included, after what
  // came before them in its object. `keys_complete` is written only when
  // false and `violations` only when a form fails: a file of short schema
  // lines, each in BCNF by its names, was 40 times as long in JSON.
  void schema(const SchemaDesign& design) {
    out_.raw(",\"keys\":[");
    for (std::size_t k = 0; k < design.keys.size(); ++k) {
      if (k > 0) out_.raw(',');
      names("", design.keys[k]);
    }
    out_.raw(']');
    if (!design.keysComplete) out_.raw(",\"keys_complete\":false");
    out_.raw(",\"normal_form\":");
    if (const char* form = normal_form_name(design.normalForm)) {
      out_.raw('"');
      out_.raw(form);
      out_.raw('"');
    } else {
      out_.raw("null");
    }
    bool first = true;
    for (int f = 0; f < 3; ++f) {
      if (!design.fails[f]) continue;
      out_.raw(first ? ",\"violations\":{\"" : ",\"");
      first = false;
      out_.raw(kFormKeys[f]);
      out_.raw("\":");
      violation(design.violations[f], f == 2);
    }
    if (!first) out_.raw('}');
  }

  // Writes the steps in full for each failed form, even when two forms share a witness. `outside`
  // may be null through name(), and the key is present for 2NF alone.
  void violation(const Violation& v, bool withKey) {
    out_.raw('{');
    names("\"left\":", v.left);
    out_.raw(",\"right\":");
    name(v.right);
    out_.raw(",\"outside\":");
    name(v.outside);
    if (withKey) names(",\"key\":", v.key);
    out_.raw(",\"steps\":[");
    for (std::size_t s = 0; s < v.steps.size(); ++s) {
      out_.raw(s == 0 ? "{\"dependency\":" : ",{\"dependency\":");
      out_.integer(problem_.dependencies->lineNumber(v.steps[s].dependency));
      names(",\"adds\":", v.steps[s].adds);
      out_.raw('}');
    }
    out_.raw("]}");
  }

  const Problem& problem_;
  const EncodedNames& names_;
  TextStream& out_;
};

}  // namespace

void write_design_json(const Problem& problem, const DesignAccount& account,
                       const EncodedNames& names, TextStream& out) {
  DesignWriter(problem, names, out).write(account);
}

}  // namespace depkeep
