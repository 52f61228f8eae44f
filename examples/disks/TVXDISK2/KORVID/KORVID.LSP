;;; KORVID.LSP - TALVEX piping routine
(defun korvid-view (n)
  (if (= n 1) "ISOMETRIC" "PLAN"))
