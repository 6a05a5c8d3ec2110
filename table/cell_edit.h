#pragma once
// The pure rules of the in-place cell editors: which typed character a column's
// input type accepts, and how the edit box finishes its text (angle normalising).
// The Qt editors call these; the table presenter applies them once more when an
// edit ends, so no path (IME, Shift+Insert, context-menu paste) brings a comma in.
#include <string>
#include <string_view>

namespace table {

// Input filter types of grid columns.
enum InputType : int {
  kInputDigits = 1,         // digits
  kInputSignedInt = 2,      // digits and a leading "-"
  kInputDecimal = 3,        // digits and one "."
  kInputSignedDecimal = 4,  // as 3 plus a leading "-"
  kInputAngle = 5,          // digits, one ".", blanks
  kInputSignedAngle = 6,    // as 5 plus a leading "-"
  kInputText = 7,           // every character (and any other value)
};

// Number and angle columns (types 1..6): what is typed or pasted into them is
// filtered, and full-width digits, point, signs and blanks go in as ASCII.
inline bool IsNumberOrAngleType(int inputType) {
  return inputType >= kInputDigits && inputType <= kInputSignedAngle;
}

// True when the editor of a column of `inputType` takes the character `ch`
// (a Unicode code point) typed into `text` (UTF-8) with the caret before character
// `caret` (counted in characters). `text` is the box's text as the key finds it:
// without the selection the key replaces and without leading blanks, so a "-" or
// "." typed over a selected "-1.142" is judged against the empty text it starts.
// Backspace (8) is always taken, "," never. A refused character beeps (the caller).
// Number and angle types read a full-width digit, point, sign or blank as its ASCII
// form (platform::FoldFullWidth).
bool AcceptsChar(int inputType, std::string_view text, int caret, char32_t ch);

// Why such a character is refused, naming it: "没有输入“,”：逗号用来分隔数据，
// 任何一格都不能输入逗号", "没有输入“x”：这一列只能输入数字和小数点"; "" when it is taken.
std::string CharRefusal(int inputType, std::string_view text, int caret, char32_t ch);

// Filters a block of text inserted at once (a paste into the editor, an input
// method's commit): every character is tried in turn as if typed at the caret.
// Returns the characters that pass, full-width ones in a number or angle cell as
// their ASCII forms; *refused is set when any was dropped, *why to the first
// dropped character's CharRefusal.
std::string FilterInsertedText(int inputType, std::string_view text, int caret,
                               std::string_view inserted, bool* refused = nullptr,
                               std::string* why = nullptr);

// Normalises an angle typed in the d.mmss or the "d m s" form to degrees, minutes
// and seconds separated by blanks ("123.4530" -> "123 45 30"). padDegrees gives
// the grid's "%3d" degree field, otherwise "%d" (the editable list). No carry passes
// from seconds to minutes or from minutes to degrees.
std::string NormalizeAngleText(std::string_view text, bool padDegrees);

// False for an angle (types 5 and 6) whose minutes or seconds, as typed in the
// d.mmss or the "d m s" form, are 60 or more, or whose fields hold more than the
// normaliser keeps (more than three characters of degrees or two of minutes, a
// point in them, more than two seconds digits before a point): the normaliser
// would make another angle of it than the one typed, so the editors refuse such
// text (a beep, the box stays open with it). Every other text is accepted.
bool EditTextAccepted(int inputType, std::string_view text);

// Why EditTextAccepted refuses the text, in the user's words: the field and the
// rule ("分为75，分和秒都只到59", "度最多三位，第4位“4”会被丢掉"); "" when the text is
// accepted. A refusal this cannot pin on one field gets a general sentence.
std::string EditTextRefusal(int inputType, std::string_view text);

// What the edit box stores when it ends: blanks trimmed at both ends, the full-width
// "｜", "；", "％" turned into "|", ";", "%", in number and angle cells the full-width
// digits, point, signs and blanks too, commas removed, and angles of types 5 and 6
// normalised (a leading "+" dropped).
std::string FinishEditText(int inputType, std::string_view text, bool padDegrees = true);

// The note at a cell whose edit was not taken: "未采用“232.6037”：分为60，分和秒都只到59，
// 此格仍为原值" (`why` as EditTextRefusal or CharRefusal says it).
std::string NotTakenNote(std::string_view text, std::string_view why);

// An item pasted into a cell, taken as the same text typed and left with Enter:
// in a number or angle cell through the filter of typing and then the normaliser
// ("232.00372" -> "232 00 37.2"); a text cell takes it as it is. Returns the cell's
// new text; where typing would not have taken the item whole (a character the
// column refuses, an angle with 60 minutes) *note is set to its NotTakenNote and
// the cell keeps its text.
std::string PastedCellText(int inputType, std::string_view item, bool padDegrees, std::string* note);

// The combo box's rule: commas removed, blanks trimmed at both ends.
std::string FinishComboText(std::string_view text);

// Removes every ",". Returns true when there was one.
bool StripCommas(std::string& text);

}  // namespace table
