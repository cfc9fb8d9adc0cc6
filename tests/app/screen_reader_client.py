#!/usr/bin/python3
"""Drives a running soramado as a screen-reader user does: through the accessibility bus
(AT-SPI), with key presses and accessibility calls only. Types a keyword, searches with Enter,
reads the series and their count, opens a series with Enter, reads the episodes, picks Record
with the arrow keys and records with Enter, then follows the recording to its end.

Usage: screen_reader_client.py KEYWORD EXPECTED_SERIES...  (the titles, in any order: the
catalogue lists the latest broadcast first)
Prints what it heard; exits 1 with the reason on the first thing that is not as expected.
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TITLE = "そらまど聞き逃しプログラムサーチアプリ"
KEYWORD_NAME = "Keyword, a regular expression"
STEP_SECONDS = 90  # each step on a loaded machine; a recording gets longer
RECORDING_SECONDS = 240

XK_TAB, XK_RETURN, XK_END, XK_BACKSPACE, XK_UP = 0xFF09, 0xFF0D, 0xFF57, 0xFF08, 0xFF52


class Failure(Exception):
    pass


events = []


def on_event(event):
    try:
        data = event.any_data
        carried = data if isinstance(data, str) else type(data).__name__
        events.append((event.type, event.source.getRoleName(), event.source.name, event.detail1,
                       event.source.parent.name if event.source.parent else "", carried))
    except Exception as error:  # the source may be gone already
        events.append((event.type, "?", str(error), event.detail1, "", None))


def pump(seconds):
    """Lets the bus deliver what it has for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.05)


def app_running():
    """False once the soramado named in $SORAMADO_PID_FILE has ended."""
    try:
        with open(os.environ["SORAMADO_PID_FILE"], encoding="ascii") as pid_file:
            os.kill(int(pid_file.read()), 0)
    except (KeyError, ValueError, FileNotFoundError):
        return True  # not started yet, or not told which process
    except ProcessLookupError:
        return False
    return True


def wait_until(what, condition, limit=STEP_SECONDS):
    end = time.monotonic() + limit
    while True:
        if not app_running():
            raise Failure(f"soramado ended while waiting for {what}")
        try:
            value = condition()
        except (LookupError, RuntimeError, GLib.Error):
            value = None  # an object replaced while it was read: ask again
        if value:
            return value
        if time.monotonic() >= end:
            raise Failure(f"no {what} within {limit} s")
        pump(0.1)


def key(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def type_text(text):
    pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)


def has(accessible, state):
    return accessible.getState().contains(state)


def rows(accessible):
    return [accessible[i].name for i in range(accessible.childCount)]


def find_application():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == "soramado":
            return application
    return None


def control(window, role, name):
    for child in window:
        if child is not None and child.getRoleName() == role and child.name.startswith(name):
            return child
    raise Failure(f"no {role} named {name!r}; the window has "
                  + ", ".join(f"{c.getRoleName()} {c.name!r}" for c in window if c is not None))


def focused(window):
    for child in window:
        if child is not None and has(child, pyatspi.STATE_FOCUSED):
            return child
    return None


def focus_stop(window):
    control_ = focused(window)
    return (control_.getRoleName(), control_.name) if control_ is not None else None


def tab_to(window, target, what):
    """Presses Tab until the target has the focus, one stop at a time: each press waits until
    the focus has left the control it was on, however slowly the window answers."""
    for _ in range(12):
        if has(target, pyatspi.STATE_FOCUSED):
            return
        before = focus_stop(window)
        key(XK_TAB)
        wait_until(f"the focus to move on from {before} towards {what}",
                   lambda: focus_stop(window) not in (None, before))
    raise Failure(f"Tab never reached {what}; the focus is on {focus_stop(window)}")


def focus_event_on_row(list_name, row_name):
    return any(e[0] == "focus:" and e[1] == "list item" and e[2] == row_name and e[4].startswith(list_name)
               for e in events)


def rows_with_focus_on_the_first(list_, list_name, what):
    """Waits for the list's rows and for the focus, chosen, on its first row, announced by a
    focus event as a screen reader hears it; then the rows."""
    wait_until(f"{what} rows", lambda: list_.childCount > 0)
    wait_until(f"the focus on the first {what}",
               lambda: has(list_[0], pyatspi.STATE_FOCUSED) and has(list_[0], pyatspi.STATE_SELECTED))
    wait_until(f"a focus event for the first {what}", lambda: focus_event_on_row(list_name, list_[0].name))
    return rows(list_)


def main(keyword, expected_series):
    pyatspi.Registry.registerEventListener(
        on_event, "focus:", "object:state-changed:focused", "object:state-changed:showing",
        "object:property-change:accessible-name")
    if "SORAMADO_LISTENING_FILE" in os.environ:
        open(os.environ["SORAMADO_LISTENING_FILE"], "w", encoding="ascii").close()

    application = wait_until("soramado on the accessibility bus", find_application, 120)
    window = wait_until("main window", lambda: next(
        (w for w in application if w is not None and w.name == TITLE), None))
    keyword_box = control(window, "combo box", "")
    search_button = control(window, "push button", "Search the series")
    series_list = control(window, "list", "Series list")
    episode_list = control(window, "list", "Episode list")
    count_label = control(window, "label", "Number of series found")
    status_label = control(window, "label", "Recording status")
    record_button = control(window, "radio button", "Record to an m4a file")
    vlc_button = control(window, "radio button", "Play with VLC")
    indicator = control(window, "notification", "Recording in progress")

    # The keyword box: labelled for what it is, its text kept as its value.
    labels = [r.getTarget(i).name for r in keyword_box.getRelationSet()
              if r.getRelationType() == pyatspi.RELATION_LABELLED_BY for i in range(r.getNTargets())]
    if labels != [KEYWORD_NAME]:
        raise Failure(f"the keyword box is labelled by {labels}, not {KEYWORD_NAME!r}")
    edit = next((keyword_box[i] for i in range(keyword_box.childCount)
                 if keyword_box[i].getRoleName() == "text"), None)
    if edit is None or edit.name != KEYWORD_NAME:
        raise Failure(f"the keyword field is named {edit.name if edit else None!r}")
    if has(indicator, pyatspi.STATE_SHOWING) or has(indicator, pyatspi.STATE_VISIBLE):
        raise Failure("the recording indicator is exposed before any recording")
    print(f"keyword box: labelled {labels[0]!r}, field named {edit.name!r}, value {keyword_box.name!r}")

    # What a window manager does when the window appears: give it the keyboard.
    window_id = subprocess.run(["xdotool", "search", "--sync", "--limit", "1", "--name", TITLE],
                               capture_output=True, text=True, timeout=STEP_SECONDS, check=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window_id], timeout=STEP_SECONDS, check=True)
    wait_until("keyboard focus in the window", lambda: focused(window))

    # Type the keyword over what the box shows, and search with Enter.
    tab_to(window, keyword_box, "the keyword box")
    text = edit.queryText()
    key(XK_END)
    for _ in range(text.characterCount):
        key(XK_BACKSPACE)
    wait_until("an empty keyword box", lambda: text.characterCount == 0)
    type_text(keyword)
    wait_until(f"the keyword {keyword!r} typed", lambda: text.getText(0, -1) == keyword)
    key(XK_RETURN)

    series = rows_with_focus_on_the_first(series_list, "Series list", "series")
    if sorted(series) != sorted(expected_series):
        raise Failure(f"series rows {series}, expected {expected_series}")
    expected_count = f"Number of series found: {len(series)}"
    if count_label.name != expected_count or series_list.description != expected_count:
        raise Failure(f"the count reads {count_label.name!r}, the list's description {series_list.description!r}")
    # Qt 6.4 tells of a new name without the name itself: a listener has to read it again.
    renamed = [e for e in events if e[0] == "object:property-change:accessible-name" and e[2] == count_label.name]
    if not renamed:
        raise Failure("no name change was sent for the count")
    print(f"series heard: {series}; count {count_label.name!r} (its name-change event carries "
          f"{renamed[-1][5]!r}); list description {series_list.description!r}")

    # Enter opens the series the focus is on.
    opened = series_list[0].name
    key(XK_RETURN)
    episodes = rows_with_focus_on_the_first(episode_list, "Episode list", "episode")
    if not all(row.startswith(opened) for row in episodes):
        raise Failure(f"episodes of {opened!r} expected, heard {episodes}")
    print(f"episodes heard: {episodes}")

    # Record, by keyboard: Tab reaches the checked mode button, the arrow moves to Record.
    tab_to(window, vlc_button, "the mode buttons")
    key(XK_UP)
    wait_until("Record checked and focused",
               lambda: has(record_button, pyatspi.STATE_CHECKED) and has(record_button, pyatspi.STATE_FOCUSED))
    print("mode heard: " + record_button.name + " checked")

    # Back on the episodes, Enter records the one the focus is on.
    tab_to(window, episode_list, "the episode list")
    recorded = episode_list[0].name
    events.clear()
    key(XK_RETURN)
    wait_until("the recording status", lambda: status_label.name == "Recording status: Start")
    wait_until("the indicator showing", lambda: has(indicator, pyatspi.STATE_SHOWING))
    wait_until("a showing event from the indicator", lambda: any(
        e[0] == "object:state-changed:showing" and e[2] == indicator.name and e[3] == 1 for e in events))
    print(f"recording of {recorded!r} heard: status {status_label.name!r}, indicator showing")

    wait_until("the end of the recording", lambda: status_label.name == "Recording status", RECORDING_SECONDS)
    wait_until("the indicator gone", lambda: not has(indicator, pyatspi.STATE_SHOWING))
    wait_until("a hiding event from the indicator", lambda: any(
        e[0] == "object:state-changed:showing" and e[2] == indicator.name and e[3] == 0 for e in events))
    print(f"recording ended: status {status_label.name!r}, indicator hidden")
    print("RECORDED " + recorded)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    try:
        main(sys.argv[1], sys.argv[2:])
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
