"""The language in the program: a German language file translates the menu bar and the
View menu gets its Language submenu, through which the user goes to English and back;
it translates the About box (F2), whose picture opens "http://" + the profile's link
through xdg-open (the harness's recording stand-in); the language commands switch to
English and back (32101 does nothing), the choice is kept in the profile and survives a
restart, and F5 chooses again automatically."""
import time

from lvgui import Display, Program, check, wait_for

# A test language file in code page 1252.
LANGUAGE_FILE = (
    '{\r\nLANGUAGE {\r\n  German {\r\n'
    '    MENU {\r\n'
    '      "&File" = "&Datei"\r\n'
    '      "&View" = "&Ansicht"\r\n'
    '      "&View" { "Language" = "Sprache" }\r\n'
    '      "&File" { "E&xit" = "&Beenden" }\r\n'
    '    }\r\n'
    '    DIALOG {\r\n'
    '      "About Lumivex" = "\xdcber Lumivex"\r\n'
    '      "About Lumivex" { "OK" = "Gut" }\r\n'
    '    }\r\n  }\r\n}\r\n}\r\n').encode("cp1252")


def make_program(name):
    program = Program(name)
    with open(program.path("Lumivex.lng"), "wb") as f:
        f.write(LANGUAGE_FILE)
    return program


def start(program, display, lang):
    program.start(display, env={"LANG": lang})
    return wait_for(lambda: program.window(type="CMainWnd", shown=True), timeout=20, what="the main frame")


def about_box(program):
    return wait_for(lambda: program.window(id=164, shown=True), what="the About box")


def about_closed(program):
    wait_for(lambda: program.window(id=164, shown=True) is None, what="the About box to close")


def click(display, rect):
    """A click in the middle of a rectangle; the pointer comes from a corner, so that the
    synchronous move always has a motion to wait for."""
    display.xdotool("mousemove", "--sync", "1", "1")
    display.xdotool("mousemove", "--sync", str(rect[0] + rect[2] // 2), str(rect[1] + rect[3] // 2))
    display.xdotool("click", "1")


def close_about(display, program):
    ok = program.window(id=5100)  # the toolkit's OK button id
    check(ok is not None, "the About box has no OK button")
    click(display, ok["rect"])
    about_closed(program)


def profile_language(program):
    for line in program.read_profile().splitlines():
        if line.lower().startswith('"language"='):
            return line.split("=", 1)[1].strip('"')
    return None


def german_about_box_opens_its_link(display):
    with make_program("lang_about") as program:
        program.set_profile('[Settings]\n"Link"="www.example.org/about"\n')
        frame = start(program, display, "de_DE.UTF-8")
        windows = program.x_window(display, "^Lumivex$")
        check(windows, "no main frame on the display")
        display.xdotool("windowfocus", "--sync", windows[0])
        display.key("F2")
        box = about_box(program)
        check(box["label"] == "\u00dcber Lumivex", "About box caption: %r" % box["label"])
        ok = program.window(id=5100)
        check(ok is not None and ok["label"] == "Gut", "OK button: %r" % ok)
        picture = program.window(id=1160)
        check(picture is not None and picture["shown"], "no picture 1160")
        click(display, picture["rect"])
        wait_for(lambda: program.opened(), what="xdg-open")
        check(program.opened() == ["http://www.example.org/about"], "opened: %r" % program.opened())
        close_about(display, program)
        check(profile_language(program) == "German", "saved language: %r" % profile_language(program))

        # 32101 stands for no language; 32102 is the first, English.
        program.probe("command 32101")
        program.probe("command 57664")
        check(about_box(program)["label"] == "\u00dcber Lumivex", "32101 changed the language")
        close_about(display, program)
        program.probe("command 32102")
        program.probe("command 57664")
        box = about_box(program)
        check(box["label"] == "About Lumivex", "after English: %r" % box["label"])
        close_about(display, program)
        check(profile_language(program) == "English", "saved language: %r" % profile_language(program))
        program.probe("command 32103")  # German again, kept for the next start
        program.probe("command 57665")
        check(program.wait(10) == 0, "exit: " + program.stderr)
        check(profile_language(program) == "German", "saved language: %r" % profile_language(program))
        return program.read_profile()


def choice_survives_a_restart_and_f5_chooses_again(display, profile):
    with make_program("lang_restart") as program:
        program.set_profile(profile)
        start(program, display, "C")
        program.probe("command 57664")
        box = about_box(program)
        check(box["label"] == "\u00dcber Lumivex", "the saved German was not taken: %r" % box["label"])
        close_about(display, program)
        # Without a saved language, F5 takes the system's: English here.
        with open(program.profile, "w") as f:
            f.write("\n".join(l for l in profile.splitlines() if not l.lower().startswith('"language"=')) + "\n")
        windows = program.x_window(display, "^Lumivex$")
        display.xdotool("windowfocus", "--sync", windows[0])
        display.key("F5")
        wait_for(lambda: profile_language(program) == "English", what="F5 to choose English")
        program.probe("command 57664")
        check(about_box(program)["label"] == "About Lumivex", "F5 did not choose English")
        close_about(display, program)
        program.probe("command 57665")
        check(program.wait(10) == 0, "exit: " + program.stderr)


def menus(program):
    return {m["title"]: [i["label"] for i in m["items"]] for m in program.probe("menus")["menus"]}


def menus_follow_the_language(display):
    with make_program("lang_menus") as program:
        start(program, display, "de_DE.UTF-8")
        titles = list(menus(program))
        check(titles[:2] == ["&Datei", "&Ansicht"], "menu bar: %r" % titles)
        check("&Beenden\tAlt+X" in menus(program)["&Datei"], "File menu: %r" % menus(program)["&Datei"])
        windows = program.x_window(display, "^Lumivex$")
        display.xdotool("windowfocus", "--sync", windows[0])
        # An open menu is a window of its own captioned like the frame: each key waits
        # for the menu it goes to (pressed before that menu has the keyboard it is lost).
        popups = lambda count: wait_for(lambda: len([w for w in display.windows_named("^Lumivex$")
                                                     if w not in windows]) == count,
                                        what="%d open menus" % count)
        # The View menu opens (its German mnemonic): the Language submenu comes last.
        display.key("alt+a")
        wait_for(lambda: "Sprache" in menus(program)["&Ansicht"], what="the Language submenu")
        popups(1)
        # Up to the last item, into the submenu, the first language (English) chosen.
        display.key("Up")
        display.key("Right")
        popups(2)
        display.key("Return")
        wait_for(lambda: "&File" in menus(program), what="the English menu bar")
        view = menus(program)["&View"]
        check(view.count("Language") == 1 and "Sprache" not in view, "View menu: %r" % view)
        check("E&xit\tAlt+X" in menus(program)["&File"], "File menu: %r" % menus(program)["&File"])
        check(profile_language(program) == "English", "saved: %r" % profile_language(program))
        display.key("alt+v")
        popups(1)
        display.key("Up")
        display.key("Right")
        popups(2)
        display.key("Down")
        display.key("Return")
        wait_for(lambda: "&Datei" in menus(program), what="the German menu bar again")
        check(menus(program)["&Ansicht"].count("Sprache") == 1, "View menu: %r" % menus(program)["&Ansicht"])
        program.probe("command 57665")
        check(program.wait(10) == 0, "exit: " + program.stderr)


def main():
    with Display() as display:
        menus_follow_the_language(display)
        profile = german_about_box_opens_its_link(display)
        choice_survives_a_restart_and_f5_chooses_again(display, profile)
    print("ok")


if __name__ == "__main__":
    main()
