"""Start-up that cannot go on: only an engine older than 0x0500 gives "No Render Engines
found!" and a failing device gives "Render Creation failed", each in a box (not on
standard error), then a non-zero exit; an engine that failed is not saved as the choice."""
import os

from lvgui import Display, Program, OLD_ENGINE, check, wait_for

TRACE_ON = '[Settings]\n"Trace"=dword:00000001\n'


def answer_error_box(display, program):
    windows = program.x_window(display, "^Lumivex ERROR$")
    check(program.running(), "the program ended while its box was up")
    display.xdotool("windowfocus", "--sync", windows[-1])
    display.key("Return")
    return program.wait(10)


def trace(program):
    path = program.path("trace_Lumivex.txt")
    return open(path).read() if os.path.exists(path) else ""


def only_old_engines(display):
    with Program("old_engines", engines=()) as program:
        program.add_engine(OLD_ENGINE, "AppTestOld.dlr")
        program.set_profile(TRACE_ON)
        program.start(display)
        status = answer_error_box(display, program)
        check(status == 1, "exit status %s" % status)
        check("No Render Engines found!" in trace(program), "no engine box in the trace:\n" + trace(program))
        check("No Render Engines found!" not in program.stderr, "the box text went to standard error")


def failing_device(display):
    with Program("failing_device") as program:
        program.set_profile(TRACE_ON)
        program.start(display, env={"LUMIVEX_DEVICE_FAULTS": "fail-create-device"})
        status = answer_error_box(display, program)
        check(status != 0, "a failed start-up ended with status 0")
        text = trace(program)
        check("Lumivex ERROR: Render Creation failed\n" in text, "no creation box in the trace:\n" + text)
        # Saved only after a successful start, so the next start is not stuck with it.
        check("RenderEngine" not in program.read_profile(), "the failed engine was saved:\n" + program.read_profile())


def main():
    with Display() as display:
        only_old_engines(display)
        failing_device(display)
    print("ok")


if __name__ == "__main__":
    main()
