#!/usr/bin/python3
"""A screen reader's view of Open: an AT-SPI client that listens to the events a reader listens
to, opens a job through the window's own file dialog, waits until status panel 1 shows the total,
then reads a screenful of the table's cells.

    a11y_client.py JOB_FILE EXPECTED_TOTAL_TEXT [TIMEOUT_S]

Prints one line: seconds from choosing the file until status panel 1 showed the total; seconds
for one review of the window (a walk over its whole accessible tree, as a screen review or a
search for a control does) and the objects it met; seconds to read a screenful of cells through
the table interface; the table's row and column counts as the client sees them; the events
received. Exit 1 when the total does not come within the timeout.
Run by /usr/bin/python3 (Debian's gi and Atspi modules), inside a session that has an
accessibility bus and the window already started (bench/a11y_bench.sh does both).
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

SCREEN_ROWS = 20

events = {"count": 0}


def on_event(event):
    # A reader looks at where each event comes from; so do we, so the traffic is like a reader's.
    events["count"] += 1
    try:
        event.source.get_role()
    except GLib.Error:
        pass


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def children(acc):
    try:
        return [acc.get_child_at_index(i) for i in range(acc.get_child_count())]
    except GLib.Error:
        return []


def find(root, predicate, skip_tables=True):
    """Breadth first; never walks into a table, whose children are its cells."""
    queue = [root]
    while queue:
        acc = queue.pop(0)
        if acc is None:
            continue
        try:
            if predicate(acc):
                return acc
            if skip_tables and acc.get_role() == Atspi.Role.TABLE:
                continue
        except GLib.Error:
            continue
        queue.extend(children(acc))
    return None


def wait_for(what, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pump()
        found = what()
        if found:
            return found
        time.sleep(0.02)
    return None


def find_app(timeout):
    def look():
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            if app is not None and app.get_name() == "quorvane":
                return app
        return None

    return wait_for(look, timeout)


def role_is(role):
    return lambda acc: acc.get_role() == role


def named_button(name):
    return lambda acc: acc.get_role() == Atspi.Role.PUSH_BUTTON and acc.get_name().replace("&", "") == name


def walk(root, deadline):
    """Every object under root, depth first, as a screen review or a search for a control goes
    through a window. Returns the objects seen, or None when the deadline passed first."""
    seen = []
    stack = [root]
    while stack:
        if time.monotonic() > deadline:
            return None
        acc = stack.pop()
        if acc is None:
            continue
        seen.append(acc)
        stack.extend(reversed(children(acc)))
    return seen


def main():
    path, expected, timeout = sys.argv[1], sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 120.0
    listeners = []
    for name in (
        "object:children-changed",
        "object:state-changed",
        "object:property-change",
        "object:text-changed",
        "object:active-descendant-changed",
        "object:selection-changed",
        "object:visible-data-changed",
        "object:model-changed",
        "window:",
        "focus:",
    ):
        listener = Atspi.EventListener.new(on_event)
        listener.register(name)
        listeners.append(listener)

    app = find_app(30)
    if app is None:
        print("no application named quorvane on the accessibility bus", file=sys.stderr)
        return 1
    window = find(app, role_is(Atspi.Role.FRAME))
    table = find(window, role_is(Atspi.Role.TABLE))
    open_button = find(window, named_button("Open"))
    if not (table and open_button):
        print("window parts not found (table, Open)", file=sys.stderr)
        return 1

    open_button.get_action_iface().do_action(0)

    def file_dialog():
        for top in children(app):
            if top is not None and top.get_role() in (Atspi.Role.DIALOG, Atspi.Role.FILE_CHOOSER):
                return top
        return None

    dialog = wait_for(file_dialog, 30)
    if dialog is None:
        print("the file dialog did not appear", file=sys.stderr)
        return 1

    def is_name_entry(acc):
        return acc.get_role() in (Atspi.Role.TEXT, Atspi.Role.ENTRY) and acc.get_state_set().contains(
            Atspi.StateType.FOCUSED
        )

    entry = wait_for(lambda: find(dialog, is_name_entry), 10)
    accept = find(dialog, named_button("Open"))
    if entry is None or accept is None:
        print("the file dialog's name field or Open button was not found", file=sys.stderr)
        return 1
    entry.get_editable_text_iface().set_text_contents(path)
    pump()

    chosen = time.monotonic()
    deadline = chosen + timeout
    accept.get_action_iface().do_action(0)
    status = find(window, role_is(Atspi.Role.STATUS_BAR))
    panels = [c for c in children(status) if c is not None and c.get_role() == Atspi.Role.LABEL]
    if not wait_for(lambda: any(p.get_name() == expected for p in panels), timeout):
        print(f"total_seen_s=over_{timeout:.0f} events={events['count']}")
        return 1
    total_seen = time.monotonic() - chosen

    started = time.monotonic()
    seen = walk(window, started + timeout)
    reviewed = f"{time.monotonic() - started:.2f}" if seen is not None else f"over_{timeout:.0f}"
    nodes = len(seen) if seen is not None else "?"

    started = time.monotonic()
    cells = table.get_table_iface()
    rows, cols = cells.get_n_rows(), cells.get_n_columns()
    texts = [[cells.get_accessible_at(r, c).get_name() for c in range(cols)] for r in range(min(SCREEN_ROWS, rows))]
    screen_read = time.monotonic() - started
    if not texts or not texts[0][0]:
        print("the cells read empty", file=sys.stderr)
        return 1
    print(
        f"total_seen_s={total_seen:.2f} review_s={reviewed} window_objects={nodes} screen_read_s={screen_read:.3f} "
        f"rows={rows} cols={cols} first_row={'|'.join(texts[0])} events={events['count']}"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
