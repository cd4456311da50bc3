"""Scores recognised words against a reference read sentence by sentence.

    python3 word_score.py REFERENCE HYPOTHESIS

REFERENCE holds one sentence a line; HYPOTHESIS the recognised words in order, one a line
(any other text on the line is ignored, so both our transcripts "start end word" and
lists of plain words do). Prints the word error rate of the whole and how many of the
sentences' first words were recognised right, i.e. aligned with an equal word.
"""

import sys


def align(reference, hypothesis):
    """The reference positions matched by an equal hypothesis word in a least-edit alignment."""
    rows, cols = len(reference) + 1, len(hypothesis) + 1
    cost = [[0] * cols for _ in range(rows)]
    for i in range(rows):
        cost[i][0] = i
    for j in range(cols):
        cost[0][j] = j
    for i in range(1, rows):
        for j in range(1, cols):
            same = reference[i - 1] == hypothesis[j - 1]
            cost[i][j] = min(cost[i - 1][j - 1] + (0 if same else 1),
                             cost[i - 1][j] + 1, cost[i][j - 1] + 1)
    matched, i, j = set(), rows - 1, cols - 1
    while i > 0 and j > 0:
        same = reference[i - 1] == hypothesis[j - 1]
        if cost[i][j] == cost[i - 1][j - 1] + (0 if same else 1):
            if same:
                matched.add(i - 1)
            i, j = i - 1, j - 1
        elif cost[i][j] == cost[i - 1][j] + 1:
            i -= 1
        else:
            j -= 1
    return cost[-1][-1], matched


def main(reference_path, hypothesis_path):
    reference, firsts = [], []
    with open(reference_path, encoding="utf-8") as lines:
        for line in lines:
            words = line.lower().split()
            if words:
                firsts.append(len(reference))
                reference.extend(words)
    with open(hypothesis_path, encoding="utf-8") as lines:
        hypothesis = [line.split()[-1].lower() for line in lines if line.split()]
    errors, matched = align(reference, hypothesis)
    right = sum(1 for first in firsts if first in matched)
    print(f"word error rate {errors / len(reference):.3f} ({errors} of {len(reference)}), "
          f"sentence-first words right {right} of {len(firsts)}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
