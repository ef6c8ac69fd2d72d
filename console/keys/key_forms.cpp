// The key forms' table, and how a form is spelled.
#include "console/keys/key_forms.h"

namespace con {
namespace {

using Intro = KeyForm::Intro;
using Does = KeyForm::Does;
constexpr Intro Csi = Intro::Csi, Ss3 = Intro::Ss3, LinuxF = Intro::LinuxF;
constexpr KeyCode ext(std::uint8_t s) { return KeyCode::scan(s); }

constexpr KeyForm kForms[] = {
    // ESC [ and a letter (xterm, VT220 cursor keys), with modifiers as
    // ESC [ 1 ; 5 A.  A first parameter other than 1 is no key: a cursor
    // report ESC [ 24 ; 80 R is not F3.
    {Csi, 'A', 0, ext(scan::Up)},
    {Csi, 'B', 0, ext(scan::Down)},
    {Csi, 'C', 0, ext(scan::Right)},
    {Csi, 'D', 0, ext(scan::Left)},
    {Csi, 'H', 0, ext(scan::Home)},
    {Csi, 'F', 0, ext(scan::End)},
    {Csi, 'P', 0, ext(scan::F1)},
    {Csi, 'Q', 0, ext(scan::F2)},
    {Csi, 'R', 0, ext(scan::F3)},
    {Csi, 'S', 0, ext(scan::F4)},
    // ESC O and a letter (application cursor keys, xterm's F1-F4, the
    // keypad's Enter).
    {Ss3, 'A', 0, ext(scan::Up)},
    {Ss3, 'B', 0, ext(scan::Down)},
    {Ss3, 'C', 0, ext(scan::Right)},
    {Ss3, 'D', 0, ext(scan::Left)},
    {Ss3, 'H', 0, ext(scan::Home)},
    {Ss3, 'F', 0, ext(scan::End)},
    {Ss3, 'P', 0, ext(scan::F1)},
    {Ss3, 'Q', 0, ext(scan::F2)},
    {Ss3, 'R', 0, ext(scan::F3)},
    {Ss3, 'S', 0, ext(scan::F4)},
    {Ss3, 'M', 0, KeyCode::character(kEnter)},
    // ESC [ number ~ (VT220, rxvt, the Linux console): 1 and 4 are Home
    // and End on the Linux console (the VT220's Find and Select), 7 and 8
    // on rxvt.  F11, F12 and the rest are no key of the PC's.
    {Csi, '~', 1, ext(scan::Home)},
    {Csi, '~', 7, ext(scan::Home)},
    {Csi, '~', 2, ext(scan::Ins)},
    {Csi, '~', 3, ext(scan::Del)},
    {Csi, '~', 4, ext(scan::End)},
    {Csi, '~', 8, ext(scan::End)},
    {Csi, '~', 5, ext(scan::PgUp)},
    {Csi, '~', 6, ext(scan::PgDn)},
    {Csi, '~', 11, ext(scan::F1)},
    {Csi, '~', 12, ext(scan::F2)},
    {Csi, '~', 13, ext(scan::F3)},
    {Csi, '~', 14, ext(scan::F4)},
    {Csi, '~', 15, ext(scan::F5)},
    {Csi, '~', 17, ext(scan::F6)},
    {Csi, '~', 18, ext(scan::F7)},
    {Csi, '~', 19, ext(scan::F8)},
    {Csi, '~', 20, ext(scan::F9)},
    {Csi, '~', 21, ext(scan::F10)},
    // The Linux console's F1-F5.
    {LinuxF, 'A', 0, ext(scan::F1)},
    {LinuxF, 'B', 0, ext(scan::F2)},
    {LinuxF, 'C', 0, ext(scan::F3)},
    {LinuxF, 'D', 0, ext(scan::F4)},
    {LinuxF, 'E', 0, ext(scan::F5)},
    // The marks around pasted text.
    {Csi, '~', 200, {}, Does::PasteBegin},
    {Csi, '~', 201, {}, Does::PasteEnd},
};

}  // namespace

std::span<const KeyForm> key_forms() { return kForms; }

const KeyForm* find_key_form(Intro intro, std::uint8_t final, int number) {
    for (const KeyForm& f : kForms)
        if (f.intro == intro && f.final == final && f.number == number) return &f;
    return nullptr;
}

std::string key_form_bytes(const KeyForm& form, IntroBytes intro, int modifier) {
    const bool ss3 = form.intro == Ss3;
    std::string s;
    switch (intro) {
    case IntroBytes::Esc: s = ss3 ? "\x1bO" : "\x1b["; break;
    case IntroBytes::C1: s = ss3 ? "\x8f" : "\x9b"; break;
    case IntroBytes::Utf8: s = ss3 ? "\xc2\x8f" : "\xc2\x9b"; break;
    }
    const std::string mod = std::to_string(modifier);
    if (form.intro == LinuxF) {
        s += '[';
    } else if (form.final == '~') {
        s += std::to_string(form.number);
        if (modifier && form.does == Does::Key) s += ";" + mod;
    } else if (modifier) {
        s += ss3 ? mod : "1;" + mod;
    }
    s += static_cast<char>(form.final);
    return s;
}

}  // namespace con
