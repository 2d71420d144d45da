// Every request, reply and delivery of the protocol comes through encoding
// and decoding whole, with a value in each of its fields that differs from
// the field's default: a field left out of a struct's Fields() stays at its
// default on the other side and fails here, whatever its type.
#include "platform/protocol.h"
#include "platform/wire.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// ---- the members of a struct, found without naming them ------------------

// Converts to any member's type; only ever used unevaluated.
struct AnyMember {
    // The conversion is declared but has no body, which is enough inside a requires expression
    // because nothing there is run. Each probe needs just the fact that the conversion exists.
    template <typename T> operator T() const;
};

// How many members an aggregate has: the most initialisers it takes.
template <typename T, typename... Given> constexpr size_t MemberCount()
{
    // Tries one more initialiser than Given holds, and recurses for as long as the braces still
    // compile. A struct of three members accepts one, two and three AnyMember values and refuses
    // the fourth, so the recursion ends with three in Given and the count is 3.
    if constexpr (requires { T{Given{}..., AnyMember{}}; }) {
        return MemberCount<T, Given..., AnyMember>();
    } else {
        return sizeof...(Given);
    }
}

// The members of an aggregate as a tuple of references.
template <typename T> auto Members(T& t)
{
    // T is deduced as const when ExpectSame passes its arguments, so the const is dropped and both
    // uses count the same plain type.
    constexpr size_t count = MemberCount<std::remove_const_t<T>>();
    // Without this check a larger struct would match no row, and the function would quietly return
    // void instead of a tuple. Raise the limit together with the rows.
    static_assert(count <= 32, "a struct of more than 32 members needs more rows below");
    if constexpr (count == 0) {
        return std::tie();
    }
// Each row continues the if constexpr chain opened above, so no statement may stand between them.
// A structured binding needs exactly as many names as there are members, hence one row for each
// count. The names are bound through auto&, so the tuple refers to the caller's object and writes
// through it reach the struct.
#define KELVO_MEMBERS(n, ...)         \
    else if constexpr (count == n)    \
    {                                 \
        auto& [__VA_ARGS__] = t;      \
        return std::tie(__VA_ARGS__); \
    }
    KELVO_MEMBERS(1, m1)
    KELVO_MEMBERS(2, m1, m2)
    KELVO_MEMBERS(3, m1, m2, m3)
    KELVO_MEMBERS(4, m1, m2, m3, m4)
    KELVO_MEMBERS(5, m1, m2, m3, m4, m5)
    KELVO_MEMBERS(6, m1, m2, m3, m4, m5, m6)
    KELVO_MEMBERS(7, m1, m2, m3, m4, m5, m6, m7)
    KELVO_MEMBERS(8, m1, m2, m3, m4, m5, m6, m7, m8)
    KELVO_MEMBERS(9, m1, m2, m3, m4, m5, m6, m7, m8, m9)
    KELVO_MEMBERS(10, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10)
    KELVO_MEMBERS(11, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11)
    KELVO_MEMBERS(12, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12)
    KELVO_MEMBERS(13, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13)
    KELVO_MEMBERS(14, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14)
    KELVO_MEMBERS(15, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15)
    KELVO_MEMBERS(16, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16)
    KELVO_MEMBERS(17, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17)
    KELVO_MEMBERS(18, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18)
    KELVO_MEMBERS(19, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19)
    KELVO_MEMBERS(20, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20)
    KELVO_MEMBERS(21, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21)
    KELVO_MEMBERS(22, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                  m22)
    KELVO_MEMBERS(23, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                  m22, m23)
    KELVO_MEMBERS(24, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                  m22, m23, m24)
    KELVO_MEMBERS(25, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                  m22, m23, m24, m25)
    KELVO_MEMBERS(26, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                  m22, m23, m24, m25, m26)
    KELVO_MEMBERS(27, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                  m22, m23, m24, m25, m26, m27)
    KELVO_MEMBERS(28, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                  m22, m23, m24, m25, m26, m27, m28)
    KELVO_MEMBERS(29, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                  m22, m23, m24, m25, m26, m27, m28, m29)
    KELVO_MEMBERS(30, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                  m22, m23, m24, m25, m26, m27, m28, m29, m30)
    KELVO_MEMBERS(31, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                  m22, m23, m24, m25, m26, m27, m28, m29, m30, m31)
    KELVO_MEMBERS(32, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                  m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32)
#undef KELVO_MEMBERS
}

template <typename T> struct IsVector : std::false_type {
};
template <typename T> struct IsVector<std::vector<T>> : std::true_type {
};

// Types compared whole with ==. Whatever is neither listed here nor a vector is taken apart by
// Members, so a new kind of plain value needs an entry here and a branch in Filler.
template <typename T>
constexpr bool kLeaf =
    std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> || std::is_same_v<T, std::u16string>;

// ---- values unlike the defaults ---------------------------------------------

// Changes every field it reaches, each by its own step, so that no two
// fields of one type end up alike by chance.
class Filler {
public:
    template <typename T> void operator()(T& value)
    {
        // This must come before the integral branch, since bool is integral too: adding a step to
        // true would give true again, while flipping changes either default.
        if constexpr (std::is_same_v<T, bool>) {
            value = !value;
        } else if constexpr (std::is_enum_v<T>) {
            using Base = std::underlying_type_t<T>;
            value = static_cast<T>(static_cast<Base>(static_cast<Base>(value) + Step()));
        } else if constexpr (std::is_integral_v<T>) {
            // The sum is made in unsigned 64-bit arithmetic, where wrapping is defined, and then
            // narrowed. A default of -1 with step 3 becomes 2.
            value = static_cast<T>(static_cast<uint64_t>(value) + Step());
        } else if constexpr (std::is_same_v<T, std::string>) {
            // Appending keeps the result different from the default even where the default is not
            // empty.
            value += "text " + std::to_string(Step());
        } else if constexpr (std::is_same_v<T, std::u16string>) {
            // The digits are made as narrow characters, and the iterator append below widens them
            // one by one: step 12 adds "wide 12".
            std::string digits = std::to_string(Step());
            value += u"wide ";
            value.append(digits.begin(), digits.end());
        } else if constexpr (IsVector<T>::value) {
            // One element is added and then filled, because an empty list would leave the fields
            // of the element type untested.
            value.emplace_back();
            (*this)(value.back());
        } else {
            // Visits the members in declaration order with this same Filler, so nested structs go
            // on counting where the outer one stopped.
            std::apply([this](auto&... member) { ((*this)(member), ...); }, Members(value));
        }
    }

private:
    // 1..250, so that even a byte moves.
    uint64_t Step() { return next_++ % 250 + 1; }
    // The first step is 1 and the 250th is 250; the 251st is 1 again, so values can repeat in a
    // message that takes more steps than that.
    uint64_t next_ = 0;
};

// Compares member by member; the path names the first member that differs.
template <typename T> void ExpectSame(const T& sent, const T& received, const std::string& path)
{
    if constexpr (kLeaf<T>) {
        EXPECT_TRUE(sent == received) << path << " did not survive";
    } else if constexpr (IsVector<T>::value) {
        // A fatal check, because the loop below indexes both vectors by the size of the first. It
        // leaves only this call, and the caller goes on to the next member.
        ASSERT_EQ(sent.size(), received.size()) << path << " lost or gained items";
        for (size_t i = 0; i < sent.size(); ++i) ExpectSame(sent[i], received[i], path + "[" + std::to_string(i) + "]");
    } else {
        auto a = Members(sent);
        auto b = Members(received);
        // Walks both tuples in step. Members have no names here, so the path counts them from 1,
        // as in "Message member 2[0] member 1".
        [&]<size_t... I>(std::index_sequence<I...>)
        {
            (ExpectSame(std::get<I>(a), std::get<I>(b), path + " member " + std::to_string(I + 1)), ...);
        }
        (std::make_index_sequence<std::tuple_size_v<decltype(a)>>{});
    }
}

template <typename Message> void ExpectRoundTrip(const std::string& name)
{
    Message sent;
    // A new Filler for each message restarts the steps at 1, so the values do not depend on which
    // tests ran before.
    Filler fill;
    fill(sent);
    wire::Writer writer;
    writer.Put(sent);
    Message received;
    ASSERT_TRUE(wire::DecodePayload(writer.bytes, received)) << name << " does not decode what it encodes";
    ExpectSame(sent, received, name);
}

// ---- every message of the table ---------------------------------------------

template <typename T> struct NameOf;
// Turns a table row into a name for its type and ignores the other columns. The general template
// has no definition, so a type without a row does not compile, and neither does a type with two.
#define KELVO_NAME(name, number, type, ...)         \
    template <> struct NameOf<proto::type> {        \
        static constexpr const char* value = #type; \
    };
KELVO_REQUESTS(KELVO_NAME)
KELVO_DELIVERIES(KELVO_NAME)
KELVO_NAME(ErrorReply, 0, ErrorReply)
#undef KELVO_NAME

struct MessageName {
    // The test framework passes the position in the type list, which is ignored so that a test is
    // named after its message.
    template <typename T> static std::string GetName(int) { return NameOf<T>::value; }
};

// The rows end in a comma: the shared error reply closes the list.
#define KELVO_TYPE(name, number, type, ...) proto::type,
using AllMessages = ::testing::Types<KELVO_REQUESTS(KELVO_TYPE) KELVO_DELIVERIES(KELVO_TYPE) proto::ErrorReply>;
#undef KELVO_TYPE

template <typename Message> class ProtocolRoundTrip : public ::testing::Test {
};
TYPED_TEST_SUITE(ProtocolRoundTrip, AllMessages, MessageName);

TYPED_TEST(ProtocolRoundTrip, EveryFieldOfTheMessageAndItsReplyArrives)
{
    const std::string name = NameOf<TypeParam>::value;
    ExpectRoundTrip<TypeParam>(name);
    // Types without a nested Reply skip this. A fatal failure in the first round trip returns only
    // from the helper, so the reply is still checked.
    if constexpr (requires { typename TypeParam::Reply; }) ExpectRoundTrip<typename TypeParam::Reply>(name + "::Reply");
}

}  // namespace
