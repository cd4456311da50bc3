"""Every interactive control a screen shows must have a name a screen reader can say."""

from .tree import Node

# Roles a person operates. Scroll bars are left out: they are named by what they scroll.
INTERACTIVE_ROLES = {
    "push button", "toggle button", "check box", "radio button", "combo box", "slider",
    "spin button", "page tab", "menu item", "check menu item", "radio menu item", "link",
    "list item", "tree item", "entry", "password text",
}


def is_interactive(node: Node) -> bool:
    role = node.role
    if role in INTERACTIVE_ROLES:
        return True
    # A text field a person types into reports the plain text role.
    return role == "text" and node.has("editable")


def unnamed_controls(window: Node) -> list[str]:
    """Each shown interactive control without a name, told by the named nodes above it and
    the named control before it, so that a person can find it."""
    found: list[str] = []

    def visit(node: Node, trail: tuple[str, ...]) -> None:
        before = ""
        for child in node.children():
            if not child.showing:
                continue
            if is_interactive(child) and not child.name.strip():
                found.append(" > ".join((*trail, child.role + before)))
            if child.name:
                before = f" after {child.name!r}"
            label = f"{child.role} {child.name!r}" if child.name else None
            visit(child, (*trail, label) if label else trail)

    visit(window, (f"{window.role} {window.name!r}",))
    return found
