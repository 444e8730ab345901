// SPDX-License-Identifier: Apache-2.0

// The automation model's COM values as the backend makes and reads them.

#include "cadlink/com/marshal.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace cadlink::com;

TEST(Marshal, MadeValuesHaveTheTypesAndBoundsTheCadExpects) {
    Variant point;
    // The point must be a three-element double array with bounds 0 to 2, and pointOf must read it
    // back unchanged.
    makePoint(point, {1.5, -2, 3});
    ASSERT_EQ(point.get().vt, VT_ARRAY | VT_R8);
    LONG lower = -1;
    LONG upper = -1;
    SafeArrayGetLBound(point.get().parray, 1, &lower);
    SafeArrayGetUBound(point.get().parray, 1, &upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 2);
    EXPECT_EQ(pointOf(point.get(), "test"), (cadlink::Point3{1.5, -2, 3}));

    Variant codes;
    // Filter codes are a short-integer array. Filter values are a VARIANT array whose element 0
    // holds the string as a BSTR.
    makeFilterCodes(codes, {0});
    EXPECT_EQ(codes.get().vt, VT_ARRAY | VT_I2);
    Variant values;
    makeFilterValues(values, {u"TEXT,*LINE"});
    ASSERT_EQ(values.get().vt, VT_ARRAY | VT_VARIANT);
    LONG first = 0;
    VARIANT value;
    // SafeArrayGetElement copies the BSTR into `value`, which VariantClear then frees.
    VariantInit(&value);
    ASSERT_EQ(SafeArrayGetElement(values.get().parray, &first, &value), S_OK);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(value.bstrVal)), u"TEXT,*LINE");
    VariantClear(&value);

    Variant index;
    makeIndex(index, 7);
    EXPECT_EQ(index.get().vt, VT_I4);
    EXPECT_EQ(index.get().lVal, 7);
}

// Vertices may come as doubles or as VARIANTs holding numbers; anything else is the CAD's
// error, named after the operation, never a silent zero.
TEST(Marshal, ReadValuesOfTheWrongShapeAreErrors) {
    // A VARIANT array is built by hand, mixing an integer 4 with a double 0.5, to show that
    // doublesOf accepts either number type.
    Variant asVariants;
    {
        SAFEARRAY* a = SafeArrayCreateVector(VT_VARIANT, 0, 2);
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = 4;
        LONG i = 0;
        SafeArrayPutElement(a, &i, &v);
        v.vt = VT_R8;
        v.dblVal = 0.5;
        i = 1;
        SafeArrayPutElement(a, &i, &v);
        // Writing through put() hands ownership of the array to asVariants.
        VARIANT* out = asVariants.put();
        out->vt = VT_ARRAY | VT_VARIANT;
        out->parray = a;
    }
    EXPECT_EQ(doublesOf(asVariants.get(), "CadPoly.Vertices"), (std::vector<double>{4, 0.5}));

    // A two-element array is not a point. It must raise CadError with DISP_E_TYPEMISMATCH and a
    // message naming the operation.
    try {
        (void)pointOf(asVariants.get(), "CadLine.StartPoint");
        ADD_FAILURE() << "two coordinates read as a point";
    } catch (const cadlink::CadError& e) {
        EXPECT_EQ(e.status(), static_cast<std::int32_t>(DISP_E_TYPEMISMATCH));
        EXPECT_NE(std::string(e.what()).find("CadLine.StartPoint"), std::string::npos);
    }
    Variant number;
    // A single double, not an array, is also rejected as vertices.
    number.put()->vt = VT_R8;
    EXPECT_THROW((void)doublesOf(number.get(), "CadPoly.Vertices"), cadlink::CadError);
}

TEST(Marshal, BstrKeepsEmbeddedZeroUnits) {
    // The three units are 'a', zero and 'b'. The length argument keeps the zero, and the round
    // trip through Bstr must keep it too.
    const std::u16string text(u"a\0b", 3);
    const Bstr bstr(text);
    EXPECT_EQ(bstr.str(), text);
    EXPECT_EQ(Bstr().str(), u"");
}

} // namespace
