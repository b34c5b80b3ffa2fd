#include "report/DesignJson.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "report/NameText.h"

namespace depkeep {

namespace {

constexpr const char* kFormKeys[3] = {"BCNF", "3NF", "2NF"};

// Writes one member's value at a time into a buffer of its own; the
// design account is small beside the dependencies' certificates.
class DesignWriter {
 public:
  DesignWriter(const Problem& problem, const EncodedNames& names)
      : problem_(problem), names_(names), writer_(buffer_) {}

  std::vector<JsonMember> write(const DesignAccount& account) {
    std::vector<JsonMember> members;
    writer_.StartObject();
    names("names", account.universe);
    schema(account.universeDesign);
    writer_.EndObject();
    members.push_back({"universe", take()});

    writer_.StartArray();
    for (std::size_t j = 0; j < account.schemas.size(); ++j) {
      writer_.StartObject();
      writer_.Key("line");
      writer_.Int64(static_cast<std::int64_t>(j) + 1);
      schema(account.schemas[j]);
      writer_.EndObject();
    }
    writer_.EndArray();
    members.push_back({"schemas", take()});

    // A part the step budget cut short is null: an empty list would claim
    // an answer.
    if (!account.coverDone)
      writer_.Null();
    else {
      writer_.StartArray();
      for (const CoverDependency& dependency : account.cover) {
        writer_.StartObject();
        names("left", dependency.left);
        writer_.Key("right");
        writer_.StartArray();
        name(dependency.right);
        writer_.EndArray();
        writer_.EndObject();
      }
      writer_.EndArray();
    }
    members.push_back({"cover", take()});

    if (account.synthesisDone)
      schemaList(account.synthesis);
    else
      writer_.Null();
    members.push_back({"synthesis", take()});

    if (!account.bcnfDone)
      writer_.Null();
    else {
      writer_.StartObject();
      writer_.Key("schemas");
      schemaList(account.bcnf);
      writer_.Key("lost");
      writer_.StartArray();
      for (int index : account.bcnfLost) writer_.Int64(problem_.dependencies->lineNumber(index));
      writer_.EndArray();
      writer_.EndObject();
    }
    members.push_back({"bcnf", take()});

    if (account.repairDone)
      schemaList(account.repair);
    else
      writer_.Null();
    members.push_back({"repair", take()});
    return members;
  }

 private:
  std::string take() {
    std::string value(buffer_.GetString(), buffer_.GetSize());
    buffer_.Clear();
    writer_.Reset(buffer_);
    return value;
  }

  void name(NameId id) {
    if (id == NameTable::kNoName) {
      writer_.Null();
      return;
    }
    writer_.RawValue(names_.data(id), names_.size(id), rapidjson::kStringType);
  }

  void names(const char* key, const NameList& ids) {
    writer_.Key(key);
    writer_.StartArray();
    for (NameId id : ids) name(id);
    writer_.EndArray();
  }

  // [{"names": [...]}, ...]
  void schemaList(const std::vector<NameList>& schemas) {
    writer_.StartArray();
    for (const NameList& schema : schemas) {
      writer_.StartObject();
      names("names", schema);
      writer_.EndObject();
    }
    writer_.EndArray();
  }

  // The members every judged schema has, the universe's included.
  void schema(const SchemaDesign& design) {
    writer_.Key("keys");
    writer_.StartArray();
    for (const NameList& key : design.keys) {
      writer_.StartArray();
      for (NameId id : key) name(id);
      writer_.EndArray();
    }
    writer_.EndArray();
    writer_.Key("keys_complete");
    writer_.Bool(design.keysComplete);
    writer_.Key("normal_form");
    if (const char* form = normal_form_name(design.normalForm)) {
      writer_.String(form);
    } else {
      writer_.Null();
    }
    writer_.Key("violations");
    writer_.StartObject();
    for (int f = 0; f < 3; ++f)
      if (design.fails[f]) {
        writer_.Key(kFormKeys[f]);
        violation(design.violations[f], f == 2);
      }
    writer_.EndObject();
  }

  void violation(const Violation& v, bool withKey) {
    writer_.StartObject();
    names("left", v.left);
    writer_.Key("right");
    name(v.right);
    writer_.Key("outside");
    name(v.outside);
    if (withKey) names("key", v.key);
    writer_.Key("steps");
    writer_.StartArray();
    for (const DesignStep& step : v.steps) {
      writer_.StartObject();
      writer_.Key("dependency");
      writer_.Int64(problem_.dependencies->lineNumber(step.dependency));
      names("adds", step.adds);
      writer_.EndObject();
    }
    writer_.EndArray();
    writer_.EndObject();
  }

  const Problem& problem_;
  const EncodedNames& names_;
  rapidjson::StringBuffer buffer_;
  rapidjson::Writer<rapidjson::StringBuffer> writer_;
};

}  // namespace

std::vector<JsonMember> design_json(const Problem& problem, const DesignAccount& account,
                                    const EncodedNames& names) {
  return DesignWriter(problem, names).write(account);
}

}  // namespace depkeep
