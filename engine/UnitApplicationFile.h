#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/NativeXml.h"
#include "platform/TextCase.h"

// What the communication-object rows need of one application file, taken out of its parsed
// document once, so that the document itself need not stay loaded for the rest of the export.
// The lookups answer as the document's search by name and Id in document order would: the
// first element of that name below the root whose Id equals the text without regard to case.
class TApplicationFile {
public:
    struct ObjectRef {
        std::string ObjectSize;
        std::string ReadFlag;
        std::string WriteFlag;
    };
    struct Object {
        std::string Number;
        std::string Name;
        std::string FunctionText;
        std::string Priority;
        std::string ReadFlag;
        std::string WriteFlag;
        std::string ObjectSize;
    };

    // Takes every ComObjectRef and ComObject below root.
    explicit TApplicationFile(const platform::TXmlNode& root);

    const ObjectRef* FindObjectRef(std::string_view id) const;  // nullptr when none
    const Object* FindObject(std::string_view id) const;        // nullptr when none

private:
    // Ids compared without regard to case, as the document's own search compares them.
    template <class Value>
    using ById =
        std::unordered_map<std::string, Value, platform::CaselessHash, platform::CaselessEqual>;

    ById<ObjectRef> objectRefs_;
    ById<Object> objects_;
};
