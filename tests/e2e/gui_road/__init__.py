"""The program driven end to end as a person drives it, through the accessibility tree,
the keyboard and the pointer."""
