#include "objects/object_reader.h"

#include <cstring>
#include <string>
#include <string_view>

#include "objects/async_data.h"
#include "objects/behavior.h"
#include "objects/binary_stream.h"
#include "objects/interaction_event.h"
#include "objects/literal_names.h"
#include "objects/message.h"
#include "objects/message_header.h"
#include "objects/object_nesting.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "objects/property_copy.h"
#include "objects/property_records.h"
#include "objects/wire_format.h"

namespace Lyra {
namespace {

class ObjectReader {
public:
    ObjectReader(const std::shared_ptr<IContext>& context, BinaryStream& stream,
                 int64_t itemBudget = LY_MAX_ITEMS_PER_MESSAGE)
        : context_(context),
          stream_(stream),
          records_(context.get()),
          itemBudget_(itemBudget),
          itemsLeft_(itemBudget) {}

    // depth is the bag's level; the outermost object is level 1.
    void ReadProperties(PropertyBag& bag, int depth) {
        CheckDepth(depth);
        const int32_t count = CheckedCount(ReadWord("property count"), "property count", kMinPropertySize);
        Spend(count);
        bag.ReserveProperties(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            ReadName();
            Property* property = bag.AddNamedProperty(records_.Allocate(LY_PROPERTYFLAG_NONE), OwnedName());
            ReadPropertyValue(*property, depth);
        }
    }

    // The outermost object lands in a message as a copy of it would: each
    // property in the message's own of that name, made when missing, its
    // first "Header" read straight into a message header. With a filter, a
    // "Body" after the header it accepts is read as content where it can be;
    // the message keeps its last body, so the content is the last body's.
    std::shared_ptr<Message> ReadMessage(const ContentFilter* wantsContent, std::shared_ptr<AsyncData>* content) {
        std::shared_ptr<Message> message = InteractionObjectBase<Message>::Create(context_);
        ScratchRecord header(context_.get());
        ReadMerged(*message, 1, [&](std::string_view name) {
            if (header.record == nullptr && name == "Header") {
                header.record = records_.Allocate(LY_PROPERTYFLAG_NONE);
                ReadHeaderValue(*header.record);
                return true;
            }
            if (content == nullptr || name != "Body") return false;
            content->reset();
            if (!Accepts(*wantsContent, header.record)) return false;
            *content = TryReadEventContent();
            if (*content == nullptr) return false;
            message->body->ClearValue();
            return true;
        });
        message->AdoptReceivedHeader(header.record);
        return message;
    }

    // An event in the shape the engine sends, read with no message made;
    // any other shape, or one that fails, leaves the reader as it was. The
    // items spent are those the message reading spends on the same bytes.
    std::optional<EventNumbers> TryReadEvent(const EventFilter& wantsEvent, std::shared_ptr<AsyncData>& content) {
        const int32_t start = stream_.position;
        const int64_t itemsLeft = itemsLeft_;
        try {
            EventNumbers numbers;
            if (ReadEventHeader(numbers) && wantsEvent(numbers.messageType) && ReadNameIs("Body")) {
                content = TryReadEventContent();
                if (content != nullptr) return numbers;
            }
        } catch (const WireFormatError&) {
            // The message reading meets the same fault and reports it.
        }
        stream_.position = start;
        itemsLeft_ = itemsLeft;
        return std::nullopt;
    }

private:
    // The message's count and its "Header", each name exactly so: one that
    // ends in a NUL, which a copy would cut, is left to the message reading.
    bool ReadEventHeader(EventNumbers& numbers) {
        if (!ReadCountIs(2) || !ReadNameIs("Header") || !ReadObjectValue() || !ReadCountIs(2)) return false;
        bool typeRead = false;
        bool metadataRead = false;
        for (int i = 0; i < 2; ++i) {
            ReadName();
            if (!typeRead && NameIs("MessageType")) {
                if (!ReadIntegerValue(numbers.messageType)) return false;
                typeRead = true;
            } else if (!metadataRead && NameIs("Metadata")) {
                if (!ReadObjectValue() || !ReadCountIs(1) || !ReadNameIs("SerialNumber") ||
                    !ReadIntegerValue(numbers.serialNumber)) {
                    return false;
                }
                metadataRead = true;
            } else {
                return false;
            }
        }
        return true;
    }

    // A property count, spent as the message reading spends it.
    bool ReadCountIs(int32_t expected) {
        const int32_t count = CheckedCount(ReadWord("property count"), "property count", kMinPropertySize);
        if (count != expected) return false;
        Spend(count);
        return true;
    }

    bool ReadNameIs(std::string_view expected) {
        ReadName();
        return NameIs(expected);
    }

    bool NameIs(std::string_view expected) const noexcept { return name_ == expected; }

    bool ReadIntegerValue(int& value) {
        if (ReadWord("value") != kTypedValueMarker || ReadWord("value type") != LY_PROPERTYVALUETYPE_INTEGER) {
            return false;
        }
        value = static_cast<int32_t>(ReadWord("integer value"));
        return true;
    }

    // A shape the content reading does not follow; the bag and the copy
    // judge it instead.
    struct NotFollowed {};

    // What a reading is told of each property it read a value into, when it
    // needs nothing of them.
    struct IgnoreLanded {
        void operator()(const Property&) const noexcept {}
    };

    static bool Accepts(const ContentFilter& wantsContent, const Property* header) {
        if (header == nullptr || header->valueType != LY_PROPERTYVALUETYPE_OBJECT) return false;
        const std::shared_ptr<IInteractionObject>& object = header->ReadObjectUnchecked();
        if (object == nullptr || object->GetType() != LY_INTERACTIONOBJECTTYPE_MESSAGEHEADER) return false;
        try {
            return wantsContent(static_cast<const MessageHeader&>(*object));
        } catch (...) {
            return false;
        }
    }

    // The content of an event body at the position, or nothing with the
    // reader as it was: the stream, the item budget and the property's name.
    // Whatever fails here, a malformed byte included, fails or passes the
    // same way when the body is read into a bag.
    std::shared_ptr<AsyncData> TryReadEventContent() {
        const int32_t start = stream_.position;
        const int64_t itemsLeft = itemsLeft_;
        const std::string_view name = name_;
        try {
            return ReadEventContent();
        } catch (...) {
            stream_.position = start;
            itemsLeft_ = itemsLeft;
            name_ = name;
            return nullptr;
        }
    }

    // The levels, the counts and the budget are those of the body read into
    // a bag: the body is level 2, its "Data" 3, the list of behaviors 4.
    std::shared_ptr<AsyncData> ReadEventContent() {
        ExpectObjectValue();
        std::shared_ptr<AsyncData> content = InteractionObjectBase<AsyncData>::Create(context_);
        std::shared_ptr<InteractionEvent> event;
        // Where every "Type" of the body lands: the content's first property
        // of that name, the one its content type is read from.
        const Property* type = nullptr;
        ReadMergedTakingFirst(
            *content, 2, "Data",
            [&] {
                if (!HoldsEventType(type)) throw NotFollowed{};
                event = ReadEvent();
            },
            [&](const Property& landed) {
                if (type == nullptr && NameIs("Type")) type = &landed;
            });
        if (event != nullptr) {
            // A later "Type" names the class the copy would make.
            if (!HoldsEventType(type)) throw NotFollowed{};
            content->data->SetObjectValue(std::move(event));
        }
        return content;
    }

    static bool HoldsEventType(const Property* type) {
        return type != nullptr && type->valueType == LY_PROPERTYVALUETYPE_INTEGER &&
               type->ReadIntegerUnchecked() == LY_INTERACTIONOBJECTTYPE_EVENT;
    }

    std::shared_ptr<InteractionEvent> ReadEvent() {
        ExpectObjectValue();
        std::shared_ptr<InteractionEvent> event = InteractionObjectBase<InteractionEvent>::Create(context_);
        if (!ReadMergedTakingFirst(*event, 3, "Behaviors", [&] { ReadBehaviors(*event, 4); })) throw NotFollowed{};
        return event;
    }

    // ReadMerged, with the first property of that name read by `readFirst`
    // and later ones read and dropped, as copies that take the first do.
    // False when there was none.
    template <class T, class ReadFirst, class Landed = IgnoreLanded>
    bool ReadMergedTakingFirst(InteractionObjectBase<T>& object, int depth, std::string_view name,
                               const ReadFirst& readFirst, const Landed& landed = {}) {
        bool found = false;
        ReadMerged(
            object, depth,
            [&](std::string_view each) {
                if (each != name) return false;
                if (found) {
                    SkipValue(depth);
                } else {
                    found = true;
                    readFirst();
                }
                return true;
            },
            landed);
        return found;
    }

    // depth is the list's own level.
    void ReadBehaviors(InteractionEvent& event, int depth) {
        const uint32_t lengthWord = ReadWord("value");
        if (lengthWord == kTypedValueMarker) throw NotFollowed{};
        CheckDepth(depth);
        const int32_t length = CheckedCount(lengthWord, "list length", kMinValueSize);
        Spend(int64_t{length} + 1);
        for (int32_t i = 0; i < length; ++i) {
            ExpectObjectValue();
            std::shared_ptr<Behavior> behavior = InteractionObjectBase<Behavior>::Create(context_);
            ReadMerged(*behavior, depth + 1, [](std::string_view) { return false; });
            event.AddReceivedBehavior(behavior);
        }
    }

    // An object value, counted as one item as the bag reading counts it.
    bool ReadObjectValue() {
        if (!ReadObjectMarker()) return false;
        Spend(1);
        return true;
    }
    void ExpectObjectValue() {
        if (!ReadObjectValue()) throw NotFollowed{};
    }

    bool ReadObjectMarker() {
        return ReadWord("value") == kTypedValueMarker && ReadWord("value type") == LY_PROPERTYVALUETYPE_OBJECT;
    }

    // A record the reader reads a value into for itself, given back however
    // the reading ends.
    struct ScratchRecord {
        explicit ScratchRecord(IContext* recordContext, Property* taken = nullptr)
            : context(recordContext), record(taken) {}
        ~ScratchRecord() {
            if (record != nullptr) ReleaseProperty(context, record);
        }
        ScratchRecord(const ScratchRecord&) = delete;
        ScratchRecord& operator=(const ScratchRecord&) = delete;

        IContext* const context;
        Property* record = nullptr;
    };

    // Each property lands in the object's own of that name, made when
    // missing; one marked for a custom copy takes nothing. A name ends at
    // its first NUL, as it does when a copy names its properties. `special`
    // may read a property's value itself and return true; `landed` is told
    // of each property a value was read into, while name_ still holds its
    // name.
    template <class T, class Special, class Landed = IgnoreLanded>
    void ReadMerged(InteractionObjectBase<T>& object, int depth, const Special& special, const Landed& landed = {}) {
        CheckDepth(depth);
        const int32_t count = CheckedCount(ReadWord("property count"), "property count", kMinPropertySize);
        Spend(count);
        for (int32_t i = 0; i < count; ++i) {
            ReadName(kCutAtNul);
            if (special(name_)) continue;
            // The object is new and this thread's alone: its table is read
            // without the virtual call, by the name as it lies in the frame.
            Property* target = object.Properties().Find(NameText());
            if (target == nullptr) {
                target = object.AddNamedProperty(records_.Allocate(LY_PROPERTYFLAG_NONE), OwnedName());
            } else if (HasFlag(target->flags, LY_PROPERTYFLAG_CUSTOMCOPY)) {
                SkipValue(depth);
                continue;
            }
            ReadPropertyValue(*target, depth);
            landed(*target);
        }
    }

    // A header object becomes a message header; any other value is read as
    // it is, for the message to judge.
    void ReadHeaderValue(Property& header) {
        const int32_t start = stream_.position;
        if (ReadObjectValue()) {
            std::shared_ptr<MessageHeader> object = InteractionObjectBase<MessageHeader>::Create(context_);
            ReadMerged(*object, 2, [](std::string_view) { return false; });
            header.SetObjectValue(std::move(object));
            return;
        }
        stream_.position = start;
        ReadPropertyValue(header, 1);
    }

    void SkipValue(int depth) {
        const ScratchRecord scratch(context_.get(), records_.Allocate(LY_PROPERTYFLAG_NONE));
        ReadPropertyValue(*scratch.record, depth);
    }

    // depth is the level of the object that holds the property. The value
    // replaces any the property held.
    void ReadPropertyValue(Property& property, int depth) {
        const uint32_t first = ReadWord("value");
        if (first != kTypedValueMarker) {
            property.SetObjectValue(ReadList(first, depth + 1));
            return;
        }
        const uint32_t type = ReadWord("value type");
        switch (type) {
            case LY_PROPERTYVALUETYPE_EMPTY:
                property.ClearValue();
                return;
            case LY_PROPERTYVALUETYPE_OBJECT: {
                Spend(1);
                auto nested = PropertyBag::Create(context_, LY_PROPERTYBAGTYPE_OBJECT, false);
                ReadProperties(*nested, depth + 1);
                property.SetObjectValue(std::move(nested));
                return;
            }
            case LY_PROPERTYVALUETYPE_INTEGER:
                property.SetIntegerValue(static_cast<int32_t>(ReadWord("integer value")));
                return;
            case LY_PROPERTYVALUETYPE_REAL:
                Require(sizeof(double), "real value");
                property.SetRealValue(stream_.ReadDouble());
                return;
            case LY_PROPERTYVALUETYPE_STRING:
                property.SetStringValue(ReadStringView("string value"));
                return;
            case LY_PROPERTYVALUETYPE_BLOB:
                CheckLengthPrefix("blob size");
                property.SetBlobValue(stream_.ReadBlob());
                return;
            default:
                Fail("unknown value type " + std::to_string(type));
        }
    }

    // depth is the list's own level.
    std::shared_ptr<PropertyBag> ReadList(uint32_t lengthWord, int depth) {
        CheckDepth(depth);
        const int32_t length = CheckedCount(lengthWord, "list length", kMinValueSize);
        Spend(int64_t{length} + 1);
        auto list = PropertyBag::Create(context_, LY_PROPERTYBAGTYPE_ARRAY, true);
        list->ReserveProperties(static_cast<size_t>(length));
        for (int32_t i = 0; i < length; ++i) {
            Property* element = list->AddNamedProperty(records_.Allocate(LY_PROPERTYFLAG_NONE), list->NextAutoName());
            ReadPropertyValue(*element, depth);
        }
        return list;
    }

    // A signed count (none below 1) whose entries must fit in what remains.
    int32_t CheckedCount(uint32_t word, const char* field, int32_t minEntrySize) const {
        const auto count = static_cast<int32_t>(word);
        if (count < 1) return 0;
        if (static_cast<int64_t>(count) * minEntrySize > stream_.Remaining()) {
            Fail(std::string(field) + " " + std::to_string(count) + " does not fit in the " +
                 std::to_string(stream_.Remaining()) + " bytes left");
        }
        return count;
    }

    static constexpr bool kCutAtNul = true;

    // Into name_, a view of the name where it lies, in the frame or in the
    // literal table: most names are only compared and looked up, and a copy
    // is made only for the few that become a property's own (OwnedName).
    // Cut at its first NUL when asked, as a copy names its properties. A
    // name in index form, as the client writes literal names, is the
    // table's text. A string that long cannot occur: no frame holds 16 MiB.
    void ReadName(bool cutAtNul = false) {
        Require(sizeof(uint32_t), "property name");
        const int32_t start = stream_.position;
        const uint32_t word = stream_.ReadUInt32();
        const uint32_t index = word & ~LY_LITERAL_INDEX_FLAG;
        if ((word & LY_LITERAL_INDEX_FLAG) != 0 && index < static_cast<uint32_t>(LY_LITERAL_COUNT)) {
            name_ = LiteralNameTable[index];
            return;
        }
        CheckFits("property name", start, word);
        name_ = TakeBytes(word);
        if (cutAtNul) {
            if (const void* nul = std::memchr(name_.data(), 0, name_.size())) {
                name_ = name_.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - name_.data()));
            }
        }
    }

    // The name just read as a C string, for a lookup; it holds no NUL when
    // it was cut at its first.
    const char* NameText() {
        if (name_.size() < sizeof(shortName_)) {
            std::memcpy(shortName_, name_.data(), name_.size());
            shortName_[name_.size()] = 0;
            return shortName_;
        }
        return OwnedName().c_str();
    }

    // The name just read as a string of its own, whose buffer every name
    // reuses.
    const std::string& OwnedName() {
        ownedName_.assign(name_.data(), name_.size());
        return ownedName_;
    }

    // The string where it lies in the frame, for a value that copies it.
    std::string_view ReadStringView(const char* field) {
        Require(sizeof(uint32_t), field);
        const int32_t start = stream_.position;
        const uint32_t length = stream_.ReadUInt32();
        CheckFits(field, start, length);
        return TakeBytes(length);
    }

    // The length word at the position must fit in the bytes after it.
    void CheckLengthPrefix(const char* field) {
        Require(sizeof(uint32_t), field);
        const int32_t start = stream_.position;
        CheckFits(field, start, stream_.ReadUInt32());
        stream_.position = start;
    }

    // The length word read at `start` must fit in the bytes after it; a
    // failure points at the word.
    void CheckFits(const char* field, int32_t start, uint32_t length) {
        const int32_t left = stream_.Remaining();
        if (length <= static_cast<uint32_t>(left)) return;
        stream_.position = start;
        Fail(std::string(field) + " of " + std::to_string(length) + " bytes does not fit in the " +
             std::to_string(left) + " bytes left");
    }

    // The next bytes where they lie in the frame, once CheckFits has passed
    // their length; within the buffer also when there are none, as a length
    // word came before.
    std::string_view TakeBytes(uint32_t length) {
        const char* text = reinterpret_cast<const char*>(stream_.buffer->data()) + stream_.position;
        stream_.position += static_cast<int32_t>(length);
        return {text, length};
    }

    uint32_t ReadWord(const char* field) {
        Require(sizeof(uint32_t), field);
        return stream_.ReadUInt32();
    }

    void Require(size_t bytes, const char* field) const {
        if (static_cast<size_t>(stream_.Remaining()) < bytes) Fail(std::string(field) + " is cut off");
    }

    void Spend(int64_t items) {
        itemsLeft_ -= items;
        if (itemsLeft_ < 0) Fail("more than " + std::to_string(itemBudget_) + " objects and properties");
    }

    void CheckDepth(int depth) const {
        if (depth > kMaxObjectNesting) {
            Fail("objects nested deeper than " + std::to_string(kMaxObjectNesting) + " levels");
        }
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw WireFormatError("Malformed serialized object at byte " + std::to_string(stream_.position) + ": " + what);
    }

    const std::shared_ptr<IContext>& context_;
    BinaryStream& stream_;
    PropertyRecords records_;
    std::string_view name_;
    std::string ownedName_;
    // Most names fit; a longer one is looked up through ownedName_.
    char shortName_[32];
    const int64_t itemBudget_;
    int64_t itemsLeft_;
};

}  // namespace

std::shared_ptr<Message> DeserializeMessage(const std::shared_ptr<IContext>& context, BinaryStream& stream) {
    return ObjectReader(context, stream).ReadMessage(nullptr, nullptr);
}

std::shared_ptr<Message> DeserializeMessage(const std::shared_ptr<IContext>& context, BinaryStream& stream,
                                            int64_t itemBudget) {
    return ObjectReader(context, stream, itemBudget).ReadMessage(nullptr, nullptr);
}

std::shared_ptr<Message> DeserializeMessage(const std::shared_ptr<IContext>& context, BinaryStream& stream,
                                            const ContentFilter& wantsContent, std::shared_ptr<AsyncData>& content) {
    content.reset();
    return ObjectReader(context, stream).ReadMessage(&wantsContent, &content);
}

std::shared_ptr<Message> DeserializeMessage(const std::shared_ptr<IContext>& context, BinaryStream& stream,
                                            const ContentFilter& wantsContent, const EventFilter& wantsEvent,
                                            std::shared_ptr<AsyncData>& content, std::optional<EventNumbers>& numbers) {
    content.reset();
    ObjectReader reader(context, stream);
    numbers = reader.TryReadEvent(wantsEvent, content);
    if (numbers) return nullptr;
    return reader.ReadMessage(&wantsContent, &content);
}

void DeserializeProperties(PropertyBag& bag, BinaryStream& stream) {
    const std::shared_ptr<IContext> context = bag.GetContext();
    ObjectReader(context, stream).ReadProperties(bag, 1);
}

std::shared_ptr<IInteractionObject> DeserializeObject(const std::shared_ptr<IContext>& context,
                                                      LY_INTERACTIONOBJECTTYPE type, BinaryStream& stream) {
    auto bag = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_OBJECT, false);
    DeserializeProperties(*bag, stream);
    // Nothing else holds what was read; the copy may take it over.
    const DisposableSourceScope disposable;
    return context->CreateObject(type, bag);
}

}  // namespace Lyra
