/*
 * Checks a font wrapper through its public calls: the one-line text form it writes and reads back,
 * the setters and their answers, the bold threshold, the cutting of long names, the text colour
 * sent to a drawing context, and the font dialog. Expected fonts are built with Font() as plain
 * LOGFONTA records and compared field by field by ExpectFields(). Several tests ask GetLogFont()
 * as well, because the wrapper has both its fields and a font object made from them, and the two
 * must agree. The dialog test queues each answer before the call that uses it.
 */
#include "widgets/auto_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gdi/surface.h"
#include "platform/ui/user_dialogs.h"

using namespace platform;

namespace {

LOGFONTA Font(LONG height, LONG width, LONG escapement, LONG orientation, LONG weight, BYTE italic, BYTE underline,
              BYTE strikeOut, BYTE charset, BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
              const char* face) {
    LOGFONTA lf;
    // Zeroing comes first so that the bytes behind the face name's terminator are known; the
    // round-trip test compares whole records with memcmp and would trip over leftovers there.
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charset;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // No length is checked here: a face must fit lfFaceName with its terminator, which leaves 31
    // bytes for the name, not 31 characters.
    std::strcpy(lf.lfFaceName, face);
    return lf;
}

// Asks the getters only, so a pass says nothing about the attached font object; tests that care
// about it call GetLogFont() too.
void ExpectFields(CAutoFont& font, const LOGFONTA& lf) {
    EXPECT_EQ(font.GetHeight(), lf.lfHeight);
    EXPECT_EQ(font.GetWidth(), lf.lfWidth);
    EXPECT_EQ(font.GetEscapement(), lf.lfEscapement);
    EXPECT_EQ(font.GetOrientation(), lf.lfOrientation);
    EXPECT_EQ(font.GetWeight(), lf.lfWeight);
    EXPECT_EQ(font.GetItalic(), lf.lfItalic);
    EXPECT_EQ(font.GetUnderline(), lf.lfUnderline);
    EXPECT_EQ(font.GetStrikeOut(), lf.lfStrikeOut);
    EXPECT_EQ(font.GetCharset(), lf.lfCharSet);
    EXPECT_EQ(font.GetOutPrecision(), lf.lfOutPrecision);
    EXPECT_EQ(font.GetClipPrecision(), lf.lfClipPrecision);
    EXPECT_EQ(font.GetQuality(), lf.lfQuality);
    EXPECT_EQ(font.GetPitchAndFamily(), lf.lfPitchAndFamily);
    EXPECT_STREQ(font.GetFaceName(), lf.lfFaceName);
}

TEST(AutoFontTest, DefaultFontText) {
    CAutoFont font;
    EXPECT_EQ(std::string(font.ContractFont()), "-12,0,0,0,400,0,0,0,1,0,0,2,18,Times New Roman,0");
    LOGFONTA made;
    ASSERT_NE(font.GetLogFont(&made), 0) << "every constructor leaves a font object attached";
    EXPECT_STREQ(made.lfFaceName, "Times New Roman");
}

TEST(AutoFontTest, TextFormRoundTrips) {
    struct Case {
        LOGFONTA lf;
        COLORREF colour;
        const char* text;  // what ContractFont writes
    };
    // Colours are written as unsigned decimals: 0x0000FF gives 255 and 0xFFFFFFFF gives
    // 4294967295, not -1. The italic value 255 shows that byte fields are written unsigned too.
    const Case cases[] = {
        {Font(-12, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 2, 18, "Arial"), 0x0000FF,
         "-12,0,0,0,400,0,0,0,1,0,0,2,18,Arial,255"},
        {Font(-16, 0, 900, 0, 700, 1, 0, 0, 134, 0, 0, 2, 200, "宋体"), 0xFF0000,
         "-16,0,900,0,700,1,0,0,134,0,0,2,200,宋体,16711680"},
        {Font(24, 8, -900, 1800, 300, 255, 1, 1, 0, 3, 2, 1, 49, "MS Shell Dlg"), 0x00808080,
         "24,8,-900,1800,300,255,1,1,0,3,2,1,49,MS Shell Dlg,8421504"},
        {Font(-9, 0, 1800, 0, 900, 0, 1, 0, 134, 0, 0, 0, 0, "微软雅黑"), 0xFFFFFFFF,
         "-9,0,1800,0,900,0,1,0,134,0,0,0,0,微软雅黑,4294967295"},
    };
    for (const Case& c : cases) {
        LOGFONTA lf = c.lf;
        CAutoFont source(lf);
        source.SetFontColor(c.colour);
        // Kept in a variable because ExtractFont() cuts the fields off the string it is given; the
        // written text has to be compared before that call.
        CString text = source.ContractFont();
        EXPECT_EQ(std::string(text), c.text);

        CAutoFont restored;
        restored.ExtractFont(text);
        SCOPED_TRACE(c.text);
        ExpectFields(restored, c.lf);
        EXPECT_EQ(restored.GetFontColor(), c.colour);
        EXPECT_EQ(std::string(restored.ContractFont()), c.text);
        // the fields were cut off the text: only the colour's digits are left
        EXPECT_EQ(text.Find(','), -1) << std::string(text);
        LOGFONTA made;
        ASSERT_NE(restored.GetLogFont(&made), 0);
        EXPECT_EQ(std::memcmp(&made, &c.lf, sizeof made), 0) << "the font object is remade from the text";
    }
}

// A text with fields missing, extra fields or words that are no numbers
// still gives one defined font: a missing field reads as 0 (an empty face),
// the colour is read from what is left of the text.
TEST(AutoFontTest, DamagedTextGivesDefinedFont) {
    struct Case {
        const char* text;
        LOGFONTA lf;
        COLORREF colour;
    };
    // In the row with the long numbers, 300 becomes 300 - 256 = 44 for italic and -1 becomes 255
    // for underline, while x and the empty field read as 0.
    const Case cases[] = {
        {"", Font(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ""), 0},
        // two fields: the second one has no comma after it, so it is what is
        // left when the colour is read
        {"20,7", Font(20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ""), 7},
        // no colour
        {"-12,0,0,0,400,0,0,0,1,0,0,2,18,Arial", Font(-12, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 2, 18, ""), 0},
        // extra fields after the colour
        {"-12,0,0,0,400,0,0,0,1,0,0,2,18,Arial,255,99,abc", Font(-12, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 2, 18, "Arial"),
         255},
        // byte fields are cut to their low eight bits, numbers past 32 bits held at the limit
        {"99999999999,-99999999999,x,,400,300,-1,0,1,0,0,2,18,Arial,77",
         Font(2147483647, -2147483647 - 1, 0, 0, 400, 44, 255, 0, 1, 0, 0, 2, 18, "Arial"), 77},
        {",,,,,,,,,,,,,,", Font(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from another face and a colour that is not 0 makes anything left over from
        // before the call show up as a mismatch.
        CAutoFont font("Courier New");
        font.SetFontColor(0x123456);
        CString text(c.text);
        font.ExtractFont(text);
        ExpectFields(font, c.lf);
        EXPECT_EQ(font.GetFontColor(), c.colour);
        LOGFONTA made;
        EXPECT_NE(font.GetLogFont(&made), 0);
    }
}

// SetBold() writes a weight of its own, 400 or 700, and answers whether the old weight was bold:
// 499 answers 0, 500 answers 1.
TEST(AutoFontTest, BoldFromWeightFiveHundredOn) {
    struct Case {
        long weight;
        int bold;
    };
    const Case cases[] = {{0, 0}, {400, 0}, {499, 0}, {500, 1}, {501, 1}, {700, 1}, {1000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        CAutoFont font;
        font.SetWeight(c.weight);
        EXPECT_EQ(font.GetBold(), c.bold);
        EXPECT_EQ(font.SetBold(0), c.bold) << "the previous weight read as bold or not";
        EXPECT_EQ(font.GetWeight(), 400);
        // The weight is put back first, as SetBold(0) has just replaced it with 400 and the second
        // answer would be 0 in each case.
        font.SetWeight(c.weight);
        EXPECT_EQ(font.SetBold(1), c.bold);
        EXPECT_EQ(font.GetWeight(), 700);
    }
}

TEST(AutoFontTest, SettersReturnThePreviousValue) {
    CAutoFont font;
    // SetHeightA() stores the height as a negative number for either sign, so 12 and -12 both end
    // as -12; SetHeight() stores 30 as it is.
    EXPECT_EQ(font.SetHeightA(12), -12);
    EXPECT_EQ(font.GetHeight(), -12);
    EXPECT_EQ(font.SetHeightA(-12), -12);
    EXPECT_EQ(font.GetHeight(), -12);
    EXPECT_EQ(font.SetHeight(30), -12);
    EXPECT_EQ(font.GetHeight(), 30);

    EXPECT_EQ(font.SetBold(1), 0);
    EXPECT_EQ(font.GetWeight(), 700);
    EXPECT_EQ(font.GetBold(), 1);
    EXPECT_EQ(font.SetBold(0), 1);
    EXPECT_EQ(font.GetWeight(), 400);

    font.SetEscapement(900);
    EXPECT_EQ(font.SetOrientation(450), 0);
    EXPECT_EQ(font.GetOrientation(), 450);
    EXPECT_EQ(font.GetEscapement(), 900);

    EXPECT_EQ(font.SetItalic(1), 0);
    EXPECT_EQ(font.SetItalic(0x1FF), 1);
    EXPECT_EQ(font.GetItalic(), 0xFF);
    EXPECT_EQ(font.SetCharset(134), 1);

    // The default face is Times New Roman, so the plain-string overload answers with the name just
    // set; the CString overload on the next line answers with the previous one.
    EXPECT_STREQ(font.SetFaceName("Arial"), "Arial");
    EXPECT_EQ(std::string(font.SetFaceName(CString("宋体"))), "Arial");
    EXPECT_STREQ(font.GetFaceName(), "宋体");
    LOGFONTA made;
    ASSERT_NE(font.GetLogFont(&made), 0);
    EXPECT_STREQ(made.lfFaceName, "宋体") << "each change remakes the font object";
    EXPECT_EQ(made.lfWeight, 400);
}

TEST(AutoFontTest, LongFaceNamesKeepThirtyOneBytes) {
    // The kept part is 31 bytes long, which leaves one byte of lfFaceName's 32 for the terminator.
    CAutoFont latin(CString("A face name that is longer than thirty-one characters"));
    EXPECT_STREQ(latin.GetFaceName(), "A face name that is longer than");
    // ten three-byte characters: the eleventh would be cut, so ten are kept (30 bytes)
    CAutoFont chinese(CString("宋体宋体宋体宋体宋体宋体"));
    EXPECT_STREQ(chinese.GetFaceName(), "宋体宋体宋体宋体宋体");
}

TEST(AutoFontTest, ColourReachesOnlyTheGivenContext) {
    HDC dc = gdi::CreateBitmapDC(4, 4);
    ASSERT_NE(dc, nullptr);
    SetTextColor(dc, RGB(1, 2, 3));
    CAutoFont font;
    // Without a context the colour is only stored in the wrapper; the context is seen to change
    // after the SetFontColor() call that follows SetDC().
    font.SetFontColor(RGB(4, 5, 6));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3)) << "no context set yet";
    font.SetDC(dc);
    font.SetFontColor(RGB(9, 8, 7));
    EXPECT_EQ(GetTextColor(dc), RGB(9, 8, 7));
    EXPECT_EQ(font.GetFontColor(), RGB(9, 8, 7));
    CString text("-12,0,0,0,400,0,0,0,1,0,0,2,18,Arial,255");
    font.ExtractFont(text);
    EXPECT_EQ(font.GetFontColor(), 255u);
    EXPECT_EQ(GetTextColor(dc), RGB(9, 8, 7)) << "reading a font text leaves the context alone";
    DeleteDC(dc);
}

TEST(AutoFontTest, MadeFromAnotherFontOutlivesIt) {
    LOGFONTA lf = Font(-15, 0, 0, 0, 700, 0, 1, 0, 134, 0, 0, 2, 0, "宋体");
    CAutoFont* copy = nullptr;
    {
        // The source font is destroyed at the end of this block, so the copy must stand on a font
        // object of its own to pass the checks below.
        CFont source;
        ASSERT_TRUE(source.CreateFontIndirect(&lf));
        copy = new CAutoFont(source);
    }
    ExpectFields(*copy, lf);
    LOGFONTA made;
    EXPECT_NE(copy->GetLogFont(&made), 0);
    EXPECT_NE(copy->GetSafeHandle(), nullptr);
    delete copy;
}

TEST(AutoFontTest, FontDialogTakesTheChosenFont) {
    ScriptedUserDialogs dialogs;
    CAutoFont font;
    font.SetFontColor(0x00FF00);
    LOGFONTA chosen = Font(-20, 0, 0, 0, 700, 1, 0, 0, 134, 0, 0, 2, 0, "宋体");
    dialogs.answerFont(chosen);
    COLORREF untouched = 0xABCDEF;
    // With no start font given, the dialog opens with the wrapper's own font, which is checked
    // below through the recorded question. The chosen font is taken over, but neither the
    // wrapper's colour nor the caller's variable changes.
    font.GetFontFromDialog(nullptr, &untouched);
    ExpectFields(font, chosen);
    EXPECT_EQ(font.GetFontColor(), 0x00FF00u);
    EXPECT_EQ(untouched, 0xABCDEFu);

    auto questions = dialogs.questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].kind, ScriptedUserDialogs::Kind::Font);
    EXPECT_EQ(questions[0].font.flags & 0x101u, 0x101u);
    EXPECT_STREQ(questions[0].font.initial.lfFaceName, "Times New Roman");

    // the dialog starts from a given font; Cancel changes nothing
    CAutoFont other(CString("Arial"));
    dialogs.answerFont(std::nullopt);
    font.GetFontFromDialog(&other);
    questions = dialogs.questions();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_STREQ(questions[1].font.initial.lfFaceName, "Arial");
    ExpectFields(font, chosen);
}

}  // namespace
