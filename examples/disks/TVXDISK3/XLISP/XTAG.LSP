;;; XTAG.LSP - TALVEX piping routine
(defun xtag (n) (strcat "T-" (itoa n)))
