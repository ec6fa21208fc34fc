#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

    // Values by Id without regard to case, in one table of slots and one of entries, so that a
    // lookup touches few places in memory: an export looks up two per object reference.
    template <class Value>
    class ById {
    public:
        // False, and nothing added, when the Id is there already.
        bool add(std::string_view id, Value&& value);
        const Value* find(std::string_view id) const;

    private:
        struct Slot {
            std::size_t hash = 0;
            std::uint32_t entry = 0;  // index + 1; 0 is free
        };
        struct Entry {
            std::uint32_t start;  // of the Id in ids_
            std::uint32_t size;
            Value value;
        };
        std::size_t slotOf(std::string_view id, std::size_t hash) const;
        void grow();

        std::string ids_;
        std::vector<Entry> entries_;
        std::vector<Slot> slots_;  // a power of two, at most half of them taken
    };

private:
    ById<ObjectRef> objectRefs_;
    ById<Object> objects_;
};
